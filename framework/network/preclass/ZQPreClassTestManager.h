#pragma once

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"
#include "tasks/ZQPreClassTestBaseTask.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

// Runs the tasks of one pre-class test side by side and merges their results.
// Tasks start as they are added; the run is bounded: when tasks have been
// running for the run bound, every one still running ends with its failure
// value, so the merged result always comes. Once the result is asked for, the pending merge keeps the manager
// and its tasks alive until it has been delivered, so an owner may let go early. Main thread only; the result
// is delivered on the main thread.
class ZQPreClassTestManager : public QObject, public std::enable_shared_from_this<ZQPreClassTestManager> {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<ZQPreClassTestBaseTask>;
    using Notify = std::function<void(QVariantMap result)>;

    static constexpr int DefaultRunTimeoutMs = 60000;

    // A new manager whose run may last `runTimeoutMs` from its first task.
    static std::shared_ptr<ZQPreClassTestManager> manager(int runTimeoutMs = DefaultRunTimeoutMs,
                                                          ZQTimerSource& timers = ZQTimerSource::system());

    // Managers are only made by manager(): the pending merge holds a shared reference.
    struct MadeByManager {
        explicit MadeByManager() = default;
    };
    ZQPreClassTestManager(MadeByManager, int runTimeoutMs, ZQTimerSource& timers);

    // Appends the task and starts it at once. A task that has been started
    // elsewhere is refused.
    void addPreClassTestTask(const TaskPtr& task);
    // When every task added so far has ended, gives the block the tasks'
    // results merged in the order of adding (a later task's key replaces an
    // earlier one's). Asked once; a second block replaces the first.
    void allTaskCompletedNotify(Notify block);

    QList<TaskPtr> taskArray() const { return m_taskArray; }
    // Whether the run bound ended the run.
    bool hasTimedOut() const { return m_timedOut; }

private:
    void onTaskCompleted();
    void mergeWhenDone();
    void onRunTimeout();

    int m_runTimeoutMs;
    ZQTimer m_runTimeout;
    QList<TaskPtr> m_taskArray;
    int m_running = 0;
    Notify m_notify;
    bool m_mergePosted = false;
    bool m_timedOut = false;
    // Set while a merge is awaited: the run finishes even when its owner lets go.
    std::shared_ptr<ZQPreClassTestManager> m_keepAlive;
};
