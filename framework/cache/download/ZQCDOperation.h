#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class ZQCDownloadTask;
class ZQWorkerThread;

// Runs one start of a task inside its downloader's queue and holds a place
// of the queue while the task transfers: it ends as soon as the task stops
// transferring (paused, cancelled, finished, failed, or sent back to wait for
// a retry).
class ZQCDOperation : public std::enable_shared_from_this<ZQCDOperation> {
public:
    // Makes the operation and lets it watch the task's state.
    static std::shared_ptr<ZQCDOperation> make(const std::shared_ptr<ZQCDownloadTask>& task);
    ~ZQCDOperation();
    ZQCDOperation(const ZQCDOperation&) = delete;
    ZQCDOperation& operator=(const ZQCDOperation&) = delete;

    // Called by the queue once, on the queue's thread.
    void start();
    // Marks the operation cancelled and cancels its task.
    void cancel();

    bool isReady() const { return true; }
    bool isAsynchronous() const { return true; }
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;

    // The task's new state (the task calls it on every change).
    void taskStateDidChange(int state);
    // The task is going away: a started operation gives up its place.
    void taskWillDisappear();

private:
    friend class ZQCDOperationQueue;
    explicit ZQCDOperation(const std::shared_ptr<ZQCDownloadTask>& task);
    void finish();

    std::weak_ptr<ZQCDownloadTask> m_task;
    mutable std::mutex m_mutex;
    bool m_started = false;
    bool m_executing = false;
    bool m_finished = false;
    bool m_cancelled = false;
    // The queue's hook, told once when the operation finishes.
    std::function<void()> m_onFinished;
};

// The downloader's queue: operations start in the order they came, on a
// thread of the queue's own, while fewer than its width are running. A held
// queue starts none until it is let go.
class ZQCDOperationQueue {
public:
    // Width -1 lets the queue decide: 6, as many as Qt opens to one host.
    static constexpr int DefaultWidth = 6;

    ZQCDOperationQueue(const QString& name, int maxConcurrentOperationCount);
    ~ZQCDOperationQueue();
    ZQCDOperationQueue(const ZQCDOperationQueue&) = delete;
    ZQCDOperationQueue& operator=(const ZQCDOperationQueue&) = delete;

    void addOperation(const std::shared_ptr<ZQCDOperation>& operation);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    void setSuspended(bool suspended);
    bool isSuspended() const;

    // Operations waiting for a place, and those holding one.
    int waitingCount() const;
    int runningCount() const;
    // Returns once every start already handed to the queue's thread has run.
    void sync() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
