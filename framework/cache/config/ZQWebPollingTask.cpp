/*
 * Sends the subclass's request whenever the timer fires and passes the result or error to the
 * delegate under the task's name. The constructor already sets the timer; starting adds an
 * immediate request. Start, pause and end belong on the main thread, and destruction ends polling.
 */
#include "ZQWebPollingTask.h"

#include "http/ZQRequestManager.h"
#include "platform/threading/ZQThreadCheck.h"

ZQWebPollingTask::ZQWebPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate,
                                   ZQRequestManager& sender, ZQTimerSource& timers)
    : m_interval(intervalSeconds > 0 ? intervalSeconds : DefaultIntervalSeconds)
    , m_delegateObject(dynamic_cast<QObject*>(delegate))
    , m_delegate(delegate)
    , m_delegateIsObject(m_delegateObject != nullptr)
    , m_sender(sender)
    , m_timers(timers) {
    scheduleTimer();
}

ZQWebPollingTask::~ZQWebPollingTask() {
    endPolling();
}

void ZQWebPollingTask::scheduleTimer() {
    m_paused = false;
    // Seconds become milliseconds, capped at the int range: 1800 gives 1800000, while 30 days
    // (2592000000) is cut to 2147483647.
    m_timer =
        m_timers.start(this, int(qMin<qint64>(m_interval * 1000, INT_MAX)), true, [this] { timerFire(); });
}

void ZQWebPollingTask::startPolling() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_timer)
        scheduleTimer();
    timerFire();
}

void ZQWebPollingTask::pausePolling() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_timer || m_paused)
        return;
    m_timers.cancel(*m_timer);
    m_paused = true;
}

void ZQWebPollingTask::endPolling() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A paused timer was cancelled already, so it is not cancelled twice.
    if (m_timer && !m_paused)
        m_timers.cancel(*m_timer);
    m_timer.reset();
    m_paused = false;
}

void ZQWebPollingTask::timerFire() {
    const ZQRequestPtr sent = request();
    // A subclass may return no request to skip this round.
    if (!sent)
        return;
    const QString name = idnString();
    m_sender.sendRequest(sent, this,
                         [this, name](const QVariant& result, const std::optional<ZQRequestError>& error) {
                             // A QObject delegate that has since been destroyed gets no reply; any
                             // other delegate must stay alive while replies can arrive.
                             if (m_delegateIsObject && !m_delegateObject)
                                 return;
                             if (m_delegate)
                                 m_delegate->webTaskof(name, result, error);
                         });
}
