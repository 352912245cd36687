#pragma once

#include "ZQCDError.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

class ZQCDItemProtocol;
class ZQCDOperation;
class ZQCDSession;
class ZQCDTransfer;
class ZQCDownloadTask;

// Task states; a downloader counts them as waiting, running, suspend,
// canceled, finished and failed.
enum ZQCDTaskState : int {
    ZQCDTaskStateWaiting = 0,
    ZQCDTaskStateRunning = 1,
    ZQCDTaskStateSuspended = 2,
    ZQCDTaskStateCanceled = 3,
    ZQCDTaskStateFinished = 4,
    ZQCDTaskStateFailed = 5,
};

// The task's result observer, its downloader. Called on the thread on which
// the task changes state or reports.
class ZQCDTaskDelegate {
public:
    virtual ~ZQCDTaskDelegate() = default;
    virtual void taskDidDownload(const std::shared_ptr<ZQCDownloadTask>& task,
                                 const std::shared_ptr<ZQCDItemProtocol>& item,
                                 const std::optional<ZQCDError>& error) {
        Q_UNUSED(task);
        Q_UNUSED(item);
        Q_UNUSED(error);
    }
    virtual void taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>& task,
                                    const std::shared_ptr<ZQCDItemProtocol>& item, int state) = 0;
    virtual void taskRetryWithError(const std::shared_ptr<ZQCDownloadTask>& task,
                                    const std::shared_ptr<ZQCDItemProtocol>& item, const ZQCDError& error) {
        Q_UNUSED(task);
        Q_UNUSED(item);
        Q_UNUSED(error);
    }
};

// An outside observer of a task's states and result, called on the main thread.
class ZQCDTaskObserverProtocol {
public:
    virtual ~ZQCDTaskObserverProtocol() = default;
    virtual void taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>& task,
                                    const std::shared_ptr<ZQCDItemProtocol>& item, int state) = 0;
    virtual void taskDidDownload(const std::shared_ptr<ZQCDownloadTask>& task,
                                 const std::shared_ptr<ZQCDItemProtocol>& item, const QUrl& location,
                                 const std::optional<ZQCDError>& error) {
        Q_UNUSED(task);
        Q_UNUSED(item);
        Q_UNUSED(location);
        Q_UNUSED(error);
    }
};

// An outside observer of a task's progress, called on the main thread.
class ZQCDTaskProgressProtocol {
public:
    virtual ~ZQCDTaskProgressProtocol() = default;
    virtual void progressOfItem(const std::shared_ptr<ZQCDItemProtocol>& item,
                                const std::shared_ptr<ZQCDownloadTask>& task, qint64 completedUnitCount,
                                qint64 totalUnitCount) = 0;
};

// Carries one item through its download: makes the HTTP client's transfer
// from the item's resume data or request, starts, pauses and cancels it,
// keeps the progress, and reports every state and the result to its
// observers. Made through `make`; its operations may be called from any
// thread.
class ZQCDownloadTask : public std::enable_shared_from_this<ZQCDownloadTask> {
public:
    static std::shared_ptr<ZQCDownloadTask> make(std::shared_ptr<ZQCDItemProtocol> item,
                                                 std::shared_ptr<ZQCDSession> session,
                                                 std::weak_ptr<ZQCDTaskDelegate> observer);
    ~ZQCDownloadTask();
    ZQCDownloadTask(const ZQCDownloadTask&) = delete;
    ZQCDownloadTask& operator=(const ZQCDownloadTask&) = delete;

    QString identifier() const;
    std::shared_ptr<ZQCDItemProtocol> item() const { return m_item; }

    void start();
    void pause();
    void cancel();
    // Cancels the task unless it is finished or failed, in one step.
    void cancelUnlessFinished();
    // Back to waiting when the item retries, else unchanged.
    void readyForRetrying();
    void readyForStarting();
    // The same two unless the task is transferring, checked and done in one
    // step; false when it transfers.
    bool readyForStartingUnlessRunning();
    bool readyForRetryingUnlessRunning();
    bool isFinished() const;
    bool isReadyForDowloading() const;

    int state() const { return m_state.load(); }
    // Stores a new state under the task's lock and tells the observers; the
    // same state again tells nobody.
    void changeState(int state);
    double progress() const;
    void setProgress(double progress);

    void addProgressObserver(std::weak_ptr<ZQCDTaskProgressProtocol> observer);
    void addTaskObserver(std::weak_ptr<ZQCDTaskObserverProtocol> observer);
    // Runs `fn` while no state change can happen.
    void whileStateHeld(const std::function<void()>& fn);
    // An operation of the downloader's queue that runs this task and watches its state.
    void addOperation(const std::weak_ptr<ZQCDOperation>& operation);

    // The HTTP client's reports.
    void progressWith(qint64 completed, qint64 total);
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error);
    void taskFailedWith(const std::optional<ZQCDError>& error);

private:
    ZQCDownloadTask(std::shared_ptr<ZQCDItemProtocol> item, std::shared_ptr<ZQCDSession> session,
                    std::weak_ptr<ZQCDTaskDelegate> observer);
    void setState(int state);
    std::shared_ptr<ZQCDTransfer> downloadTaskWithItem();
    void cancel(bool unlessFinished);
    void finishTransfer(quint64 generation, const QUrl& location, const std::optional<ZQCDError>& error);

    const std::shared_ptr<ZQCDItemProtocol> m_item;
    const std::shared_ptr<ZQCDSession> m_session;
    const std::weak_ptr<ZQCDTaskDelegate> m_resultObserver;

    mutable std::recursive_mutex m_lock;
    std::atomic<int> m_state{ZQCDTaskStateWaiting};
    std::shared_ptr<ZQCDTransfer> m_downloadTask;
    // Counts the transfers made: a report of one that the task has dropped is ignored.
    std::atomic<quint64> m_generation{0};
    // The current transfer was cancelled and only its final report is due.
    bool m_transferCancelled = false;
    std::weak_ptr<ZQCDTaskObserverProtocol> m_taskObserver;
    std::weak_ptr<ZQCDTaskProgressProtocol> m_progressObserver;
    std::vector<std::weak_ptr<ZQCDOperation>> m_operations;

    mutable std::shared_mutex m_progressLock;
    double m_progress = 0;
};
