/*
 * Keeps the state of a polling task and sends its requests. A tick reaches sychronizeBy, which
 * starts a run if the task is resumed; the run asks the subclass for a request, sends it and ends
 * in taskDidFinished, which clears the running mark. Working means the task may poll, running
 * means a run is under way. The owner is held weakly, so its destruction alone makes the task
 * invalid.
 */
#include "ZQPollingTask.h"

#include "ZQRoomPollingTask.h"
#include "http/ZQRequestManager.h"

ZQPollingTask::ZQPollingTask(ZQPollingTaskDelegate* delegate, QString identifier, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_identifer(std::move(identifier)) {}

void ZQPollingTask::sychronizeBy(qint64) {}

void ZQPollingTask::pause() {
    m_working = false;
    m_running = false;
}

void ZQPollingTask::resume() {
    // Sends nothing by itself; a request task waits for a later tick.
    m_working = true;
}

void ZQPollingTask::cancel() {
    m_working = false;
    m_running = false;
    m_delegate = nullptr;
}

void ZQPollingTask::startRunning() {
    if (m_working)
        m_running = true;
}

void ZQPollingTask::stopRunning() {
    m_running = false;
}

QJsonValue ZQPollingTask::userInfo() const {
    return m_delegate ? m_delegate->userInfo() : QJsonValue();
}

void ZQPollingTask::taskDidFinished(const QVariant& result, const std::optional<ZQRequestError>& error) {
    // The owner is told while the task still counts as running, so a startRunning call made from
    // the callback of a request task sends nothing.
    if (m_delegate)
        m_delegate->taskofDidFinished(m_identifer, result, error);
    stopRunning();
}

ZQRequestPollingTask::ZQRequestPollingTask(ZQPollingTaskDelegate* delegate, QString identifier,
                                           ZQRequestManager& sender, QObject* parent)
    : ZQPollingTask(delegate, std::move(identifier), parent)
    , m_sender(sender) {}

void ZQRequestPollingTask::sychronizeBy(qint64 time) {
    // Counts of 10, 20 and 30 pass; 15 would not.
    if (time % 10 == 0 && m_working)
        startRunning();
}

void ZQRequestPollingTask::startRunning() {
    // The open exchange is left alone; the task asks again once it is closed.
    if (m_running)
        return;
    ZQPollingTask::startRunning();
    // The base sets the mark only for a resumed task, so a direct call on a paused one stops here.
    if (!m_running)
        return;
    const ZQRequestPtr next = request();
    if (!next) {
        // Lets a later tick ask again; with the mark left set, startRunning would turn back at its
        // first check.
        stopRunning();
        return;
    }
    m_sender.sendRequest(next, this,
                         [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                             taskDidFinished(result, error);
                         });
}

ZQPollingTask* ZQPollingTaskFactory::taskWith(const QString& key, ZQPollingTaskDelegate* target,
                                              ZQRequestManager& sender) {
    // The class chooses inside or outside the room, the flag chooses the cloud.
    if (key == QLatin1String(ZQ_POLLING_ROOM_INSIDE_TENCENT))
        return new ZQRoomInsidePollingTask(target, key, true, sender);
    if (key == QLatin1String(ZQ_POLLING_ROOM_INSIDE_ALI))
        return new ZQRoomInsidePollingTask(target, key, false, sender);
    if (key == QLatin1String(ZQ_POLLING_ROOM_OUTSIDE_TENCENT))
        return new ZQRoomOutsidePollingTask(target, key, true, sender);
    if (key == QLatin1String(ZQ_POLLING_ROOM_OUTSIDE_ALI))
        return new ZQRoomOutsidePollingTask(target, key, false, sender);
    return nullptr;
}
