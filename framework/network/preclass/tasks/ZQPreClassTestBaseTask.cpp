/*
 * Runs a task through its one life, from started to finished, and guards each step with two flags
 * that are not reset. Both ways of starting meet in startVariant, and both ways of ending, the
 * subclass's own and the time-out, meet in finish. Whichever end comes first fixes the result;
 * later ones return at the flag check.
 */
#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"

#include "platform/threading/ZQMainThread.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPreClassTask, "tandeo.preclass")
} // namespace

ZQPreClassTestBaseTask::ZQPreClassTestBaseTask(int timeoutMs, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_timeoutMs(timeoutMs)
    , m_timeout(timers, this) {}

void ZQPreClassTestBaseTask::startTestWithCompletion(Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    startVariant(std::move(completion), [this] { startTest(); });
}

void ZQPreClassTestBaseTask::startVariant(Completion completion, const std::function<void()>& start) {
    // The completion passed to an ignored start is dropped without being called.
    if (m_started) {
        qCWarning(lcPreClassTask) << metaObject()->className() << "runs once; a second start is ignored";
        return;
    }
    // The flag, the completion and the time-out are in place before start(), because a task may
    // finish inside it, as the area task does. finish would ignore a task not yet marked as
    // started, and a timer started afterwards would be left running.
    m_started = true;
    m_completion = std::move(completion);
    m_timeout.start(m_timeoutMs, false, [this] { timeOut(); });
    start();
}

void ZQPreClassTestBaseTask::timeOut() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_started || m_finished)
        return;
    qCWarning(lcPreClassTask)
        << metaObject()->className()
        << "is ended unfinished (its time-out or the run's bound); it reports its failure value";
    m_timedOut = true;
    finish(failureResult());
}

void ZQPreClassTestBaseTask::finish(const QVariantMap& result) {
    if (!m_started || m_finished)
        return;
    // Set before stopTest, so that a finish set off by the cancelling itself is ignored.
    m_finished = true;
    m_timeout.stop();
    // Stored before the completion is posted, so the completion can already read resultInfoDict.
    m_resultInfoDict = result;
    stopTest();
    // From the event loop: the completion may well release the task, which
    // must not happen inside one of its own network or process signals.
    ZQMainThread::post(this, [completion = std::exchange(m_completion, nullptr)] {
        if (completion)
            completion();
    });
}
