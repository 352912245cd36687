/*
 * Gathers a classroom's facts in two steps and posts them through the context's sender.
 * collectRoomInfoBy fills a new manager with the machine and network tasks and returns. Once the
 * manager reports the merged map, onAllTaskCompleted adds the classroom entries with uploadBody
 * and sends the request. The ids and the caller's completion travel in the lambda and not in
 * members.
 */
#include "ZQRoomInfoCollecter.h"

#include "ZQInfoShowRequest.h"
#include "ZQPreClassTestTasks.h"
#include "http/ZQRequestManager.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QPointer>

ZQRoomInfoCollecter::ZQRoomInfoCollecter(const ZQPreClassTestContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context) {}

void ZQRoomInfoCollecter::collectRoomInfoBy(const QString& classID, const QString& uid, Complete complete) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Held in a member because this call returns before the tasks have ended; a further call puts
    // a new manager in its place.
    setPreClassTestManager(ZQPreClassTestManager::manager(m_context.times.runMs, m_context.timers));
    for (const ZQPreClassTestTasks::TaskPtr& task : ZQPreClassTestTasks::machineAndNetwork(m_context))
        m_preClassTestManager->addPreClassTestTask(task);
    // The pointer turns null when the collector is destroyed, and `complete` is then not called
    // either.
    QPointer<ZQRoomInfoCollecter> self(this);
    m_preClassTestManager->allTaskCompletedNotify([self, classID, uid, complete](QVariantMap result) {
        if (self)
            self->onAllTaskCompleted(std::move(result), classID, uid, complete);
    });
}

// An insert replaces an entry of the same key, so these five win over whatever a task reported
// under their names.
QVariantMap ZQRoomInfoCollecter::uploadBody(QVariantMap result, const QString& classID, const QString& uid) {
    // The figure the platform expects of this client in place of a measured one.
    result.insert(QStringLiteral("memoryUsage"), QStringLiteral("30%"));
    // The types differ on purpose of the format: "42" stays a text, while an empty id becomes the
    // number 0.
    result.insert(QStringLiteral("accountId"), uid.isEmpty() ? QVariant(0) : QVariant(uid));
    result.insert(QStringLiteral("classroomId"), classID.isEmpty() ? QVariant(0) : QVariant(classID));
    result.insert(QStringLiteral("clientType"), QStringLiteral("Mac"));
    result.insert(QStringLiteral("tandeoAppVersion"), ZQDeviceInfo::appVersionString());
    return result;
}

void ZQRoomInfoCollecter::onAllTaskCompleted(QVariantMap result, const QString& classID, const QString& uid,
                                             Complete complete) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    auto request =
        ZQInfoShowRequest::requestWithClassroomId(classID, uploadBody(std::move(result), classID, uid));
    m_context.sender.sendRequest(
        request, this, [complete](const QVariant& response, const std::optional<ZQRequestError>& error) {
            if (complete)
                complete(response, error);
        });
}
