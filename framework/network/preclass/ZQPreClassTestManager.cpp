/*
 * Starts each task as it is added, counts those still running and merges their results once the
 * count is zero and a block is waiting. Completions, the request for the result and the run
 * time-out all lead to the same merge check, so they may come in either order. The merge is posted
 * once and reads the results from the tasks themselves.
 */
#include "ZQPreClassTestManager.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"

#include "platform/threading/ZQMainThread.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcPreClassManager, "tandeo.preclass")
} // namespace

std::shared_ptr<ZQPreClassTestManager> ZQPreClassTestManager::manager(int runTimeoutMs,
                                                                      ZQTimerSource& timers) {
    return std::make_shared<ZQPreClassTestManager>(MadeByManager(), runTimeoutMs, timers);
}

ZQPreClassTestManager::ZQPreClassTestManager(MadeByManager, int runTimeoutMs, ZQTimerSource& timers)
    : m_runTimeoutMs(runTimeoutMs)
    , m_runTimeout(timers, this) {}

void ZQPreClassTestManager::addPreClassTestTask(const TaskPtr& task) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!task)
        return;
    if (task->isStarted()) {
        qCWarning(lcPreClassManager) << task->metaObject()->className() << "has run already; not added";
        return;
    }
    m_taskArray.append(task);
    // The bound runs from the first task while others join it; once all have ended it is stopped,
    // and a later task starts it afresh.
    if (!m_runTimeout.isActive())
        m_runTimeout.start(m_runTimeoutMs, false, [this] { onRunTimeout(); });
    // Counted before the start, so a task that completes within its own start call does not take
    // the count below zero.
    ++m_running;
    // The task only tells a manager that still exists.
    QPointer<ZQPreClassTestManager> self(this);
    task->startTestWithCompletion([self] {
        if (self)
            self->onTaskCompleted();
    });
}

void ZQPreClassTestManager::allTaskCompletedNotify(Notify block) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_notify = std::move(block);
    // A deliberate reference to itself, which lasts until the posted merge clears it.
    m_keepAlive = shared_from_this();
    mergeWhenDone();
}

void ZQPreClassTestManager::onTaskCompleted() {
    if (--m_running == 0)
        m_runTimeout.stop();
    mergeWhenDone();
}

void ZQPreClassTestManager::mergeWhenDone() {
    // With no tasks at all the count is already zero, so the block still gets an empty map.
    if (m_running > 0 || !m_notify || m_mergePosted)
        return;
    m_mergePosted = true;
    m_runTimeout.stop();
    // From the event loop, holding the manager: the block may release the
    // manager's owner, and with it the last other reference.
    ZQMainThread::post(this, [self = shared_from_this()] {
        QVariantMap merged;
        for (const TaskPtr& task : std::as_const(self->m_taskArray)) {
            const QVariantMap result = task->resultInfoDict();
            for (auto it = result.cbegin(); it != result.cend(); ++it)
                merged.insert(it.key(), it.value());
        }
        // Block and self-reference are released before the call; the lambda's own reference keeps
        // the manager alive while the block runs.
        const Notify notify = std::exchange(self->m_notify, nullptr);
        self->m_keepAlive.reset();
        notify(merged);
    });
}

void ZQPreClassTestManager::onRunTimeout() {
    m_timedOut = true;
    qCWarning(lcPreClassManager) << "the pre-class test ran" << m_runTimeoutMs
                                 << "ms; its tasks still running end now";
    // Tasks ending here come back through onTaskCompleted(), which just counts down and posts the
    // merge, so the list does not change during the loop.
    for (const TaskPtr& task : std::as_const(m_taskArray))
        task->timeOut();
}
