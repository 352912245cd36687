/*
 * Drives keyed polling tasks from one repeating timer. Each tick advances a shared time count and
 * hands it to the valid tasks, which decide for themselves whether to send, while tasks without an
 * owner are dropped. The map finds a task by key, and the QObject parent link also ties its
 * lifetime to the manager.
 */
#include "ZQPollingManager.h"

#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQThreadCheck.h"

ZQPollingManager::ZQPollingManager(ZQRequestManager& sender, int tickIntervalMs, QObject* parent,
                                   ZQTimerSource& timers)
    : QObject(parent)
    , m_sender(sender)
    , m_timer(timers, this) {
    m_timer.start(tickIntervalMs, true, [this] { tick(); });
    // The map is still empty here, so this only moves the count from 0 to 10.
    tick();
}

ZQPollingManager::~ZQPollingManager() {
    // Deleting a child detaches it from its parent, so ~QObject does not delete it again. Dropped
    // tasks still awaiting deletion are freed there as children.
    qDeleteAll(m_taskInfo);
}

ZQPollingManager& ZQPollingManager::shareInstance() {
    return ZQSharedObject<ZQPollingManager>::get();
}

void ZQPollingManager::drop(ZQPollingTask* task) {
    if (!task)
        return;
    task->cancel();
    // Deferred: the task may be in the middle of a call of its own.
    task->deleteLater();
}

bool ZQPollingManager::addTaskByKey(const QString& key, ZQPollingTaskDelegate* target) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (key.isEmpty())
        return false;
    // Cancelling cuts the old task off from its owner at once; it leaves the map only when its
    // successor exists.
    if (ZQPollingTask* old = m_taskInfo.value(key))
        old->cancel();
    ZQPollingTask* task = ZQPollingTaskFactory::taskWith(key, target, m_sender);
    if (!task)
        return false;
    task->setParent(this);
    drop(m_taskInfo.value(key));
    m_taskInfo.insert(key, task);
    return true;
}

void ZQPollingManager::removeTaskBy(const QString& key) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    drop(m_taskInfo.take(key));
}

void ZQPollingManager::removeTaskBy(const QString& key, const ZQPollingTaskDelegate* owner) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQPollingTask* task = m_taskInfo.value(key);
    if (task && task->delegate() == owner)
        removeTaskBy(key);
}

void ZQPollingManager::pauseTaskBy(const QString& key) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQPollingTask* task = m_taskInfo.value(key))
        task->pause();
}

void ZQPollingManager::resumeTaskBy(const QString& key) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQPollingTask* task = m_taskInfo.value(key))
        task->resume();
}

void ZQPollingManager::tick() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Grows by 10 whatever interval the timer was given, which suits the request tasks' test for
    // multiples of 10.
    m_timePass += 10;
    // Owners called during the walk may add or remove tasks, which could invalidate an iterator
    // over the live map. Tasks added meanwhile wait for the next tick.
    const QHash<QString, ZQPollingTask*> snapshot = m_taskInfo;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        ZQPollingTask* task = it.value();
        // A task removed earlier in this walk is already gone from the map.
        if (m_taskInfo.value(it.key()) != task)
            continue;
        if (task->isTaskValide())
            task->sychronizeBy(m_timePass);
        else
            drop(m_taskInfo.take(it.key()));
    }
}
