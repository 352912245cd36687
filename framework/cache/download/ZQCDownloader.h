#pragma once

#include "ZQCDError.h"
#include "ZQCDSession.h"
#include "ZQCDWeakSet.h"
#include "ZQCDownloadTask.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZQCDClock;
class ZQCDOperationQueue;
class ZQCDownloader;

// Group states of a downloader.
enum ZQCDownloaderState : int {
    ZQCDownloaderStateIdle = 0,
    ZQCDownloaderStateRunning = 1,
    ZQCDownloaderStatePaused = 2,
    ZQCDownloaderStateCanceled = 3,
    ZQCDownloaderStateFinished = 4,
    // Suspended by another downloader through the download manager.
    ZQCDownloaderStateSuspended = 5,
};

// How downloaders report to the download manager; called on the threads on
// which their tasks report.
class ZQDownloaderDelegate {
public:
    virtual ~ZQDownloaderDelegate() = default;
    virtual void downloaderDidFinished(const std::shared_ptr<ZQCDownloader>& downloader) = 0;
    // Before a downloader takes a new priority: an error refuses it.
    virtual void requestPriority(int priority, const std::shared_ptr<ZQCDownloader>& downloader,
                                 std::optional<ZQCDError>* error) = 0;
    virtual void memoReview(const std::shared_ptr<ZQCDownloader>& downloader,
                            const std::vector<std::shared_ptr<ZQCDownloader>>& memo) = 0;
};

// An observer of a downloader's state and task counts, called on the main thread.
class ZQDownloaderStateDelegate {
public:
    virtual ~ZQDownloaderStateDelegate() = default;
    virtual void downloaderStateDidChange(const std::shared_ptr<ZQCDownloader>& downloader, int state) = 0;
    virtual void tasksOfDownloader(const std::shared_ptr<ZQCDownloader>& downloader, int waiting, int running,
                                   int suspend, int canceled, int failed, int finished, int total) = 0;
    virtual void downloaderSuspendBy(const std::shared_ptr<ZQCDownloader>& other) { Q_UNUSED(other); }
};

// One named group of download tasks that share one HTTP client session and
// one operation queue, whose width is how many tasks transfer at once. It
// starts, pauses, resumes, retries and cancels its tasks singly or together,
// keeps a state of the group and task counts for an observer, can cap its
// running time, and can be suspended by another downloader of the download
// manager. Made through `make`; its operations may be called from any thread.
class ZQCDownloader : public ZQCDTaskDelegate, public std::enable_shared_from_this<ZQCDownloader> {
public:
    // Width -1 lets the queue decide. `sessions` makes the group's session on
    // first use; the clock runs the running-time budget.
    static std::shared_ptr<ZQCDownloader> make(const QString& identifier, int maxConcurrentNumber,
                                               std::weak_ptr<ZQDownloaderDelegate> delegate,
                                               ZQCDSessionFactory sessions, ZQCDClock& clock);
    // The same with the background flag and a time-out, which are only kept.
    static std::shared_ptr<ZQCDownloader> make(const QString& identifier, int maxConcurrentNumber,
                                               std::weak_ptr<ZQDownloaderDelegate> delegate,
                                               ZQCDSessionFactory sessions, ZQCDClock& clock,
                                               int timeoutInterval, bool isBackground = true);
    ~ZQCDownloader() override;
    ZQCDownloader(const ZQCDownloader&) = delete;
    ZQCDownloader& operator=(const ZQCDownloader&) = delete;

    QString identifier() const { return m_identifier; }
    int timeInterval() const { return m_timeInterval; }
    bool backgroundEnable() const { return m_backgroundEnable; }
    int priority() const { return m_priority.load(); }
    bool modestly() const { return m_modestly.load(); }
    void setModestly(bool modestly) { m_modestly = modestly; }
    bool reviewMemoAutomatically() const { return m_reviewMemoAutomatically.load(); }
    void setReviewMemoAutomatically(bool review) { m_reviewMemoAutomatically = review; }
    bool destroyAfterFinished() const { return m_destroyAfterFinished.load(); }
    void setDestroyAfterFinished(bool destroy) { m_destroyAfterFinished = destroy; }
    std::weak_ptr<ZQDownloaderDelegate> delegate() const { return m_delegate; }

    void reconfigureConcurrentNumber(int number);
    int maxConcurrentNumber() const;
    ZQCDOperationQueue& queue() const { return *m_queue; }
    std::shared_ptr<ZQCDSession> sessionManager();

    // Tasks.
    std::shared_ptr<ZQCDownloadTask> taskEnqueue(const std::shared_ptr<ZQCDItemProtocol>& item);
    QList<std::shared_ptr<ZQCDownloadTask>>
    tasksEnqueue(const QList<std::shared_ptr<ZQCDItemProtocol>>& items);
    std::shared_ptr<ZQCDownloadTask> taskReady(const std::shared_ptr<ZQCDItemProtocol>& item);
    QList<std::shared_ptr<ZQCDownloadTask>> tasksReady(const QList<std::shared_ptr<ZQCDItemProtocol>>& items);
    std::shared_ptr<ZQCDownloadTask> taskByIdentifier(const QString& identifier) const;
    // The registered tasks in the order they came.
    QList<std::shared_ptr<ZQCDownloadTask>> tasks() const;
    void start(const std::shared_ptr<ZQCDownloadTask>& task);
    void resume(const std::shared_ptr<ZQCDownloadTask>& task);
    void retry(const std::shared_ptr<ZQCDownloadTask>& task);
    void pasue(const std::shared_ptr<ZQCDownloadTask>& task);
    void cancel(const std::shared_ptr<ZQCDownloadTask>& task);
    void remove(const std::shared_ptr<ZQCDownloadTask>& task);
    void clean();

    // The group.
    void startAll();
    void pasueAll();
    void resumeAll();
    void cancelAll();
    void suspendBy(const std::shared_ptr<ZQCDownloader>& other);
    // The manager's wake-up after a suspension: the tasks the suspension
    // paused go on, and the group runs again (finished when nothing is left).
    void wakeUpFromSuspension();
    int currentState() const;

    // Observer, priority and memo.
    void addStateObserver(std::weak_ptr<ZQDownloaderStateDelegate> observer);
    std::optional<ZQCDError> configurePriority(int priority);
    void recoredMemo(const std::vector<std::shared_ptr<ZQCDownloader>>& downloaders);
    void cleanMemo();
    void reviewMemo();
    std::vector<std::shared_ptr<ZQCDownloader>> memo() const { return m_memo.items(); }

    // Running-time budget in whole seconds: the group is cancelled when it
    // has been running that long.
    void configureRunningDuration(int seconds);
    double endPoint() const;
    double remainingTime() const;

    // ZQCDTaskDelegate
    void taskDidDownload(const std::shared_ptr<ZQCDownloadTask>& task,
                         const std::shared_ptr<ZQCDItemProtocol>& item,
                         const std::optional<ZQCDError>& error) override;
    void taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>& task,
                            const std::shared_ptr<ZQCDItemProtocol>& item, int state) override;
    void taskRetryWithError(const std::shared_ptr<ZQCDownloadTask>& task,
                            const std::shared_ptr<ZQCDItemProtocol>& item, const ZQCDError& error) override;

private:
    ZQCDownloader(const QString& identifier, int maxConcurrentNumber,
                  std::weak_ptr<ZQDownloaderDelegate> delegate, ZQCDSessionFactory sessions, ZQCDClock& clock,
                  int timeoutInterval, bool isBackground);
    std::shared_ptr<ZQCDownloadTask> registerTask(const std::shared_ptr<ZQCDItemProtocol>& item, bool* made);
    void enqueue(const std::shared_ptr<ZQCDownloadTask>& task);
    void setState(int state);
    void refreshEndPointBy(int state, int original);
    void cancelDownloaderAfter(double seconds);
    void endPointFired();
    void cancelTasksIfNeed();
    void reportTasksState();

    const QString m_identifier;
    const std::weak_ptr<ZQDownloaderDelegate> m_delegate;
    const ZQCDSessionFactory m_sessions;
    ZQCDClock& m_clock;
    const int m_timeInterval;
    const bool m_backgroundEnable;
    const std::unique_ptr<ZQCDOperationQueue> m_queue;

    std::atomic<int> m_priority{0};
    std::atomic<bool> m_modestly{false};
    std::atomic<bool> m_reviewMemoAutomatically{false};
    std::atomic<bool> m_destroyAfterFinished{false};
    ZQCDWeakSet<ZQCDownloader> m_memo;

    // Guards the tasks, the counters, the session and the observer.
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<ZQCDownloadTask>> m_tasks;
    std::shared_ptr<ZQCDSession> m_session;
    std::weak_ptr<ZQDownloaderStateDelegate> m_stateObserver;
    int m_waiting = 0, m_running = 0, m_suspend = 0, m_canceled = 0, m_finished = 0, m_failed = 0,
        m_total = 0;
    // The tasks that the current suspension paused.
    std::vector<std::weak_ptr<ZQCDownloadTask>> m_suspendedTasks;

    // Guards the state and the budget.
    mutable std::mutex m_stateLock;
    int m_state = ZQCDownloaderStateIdle;
    double m_endPoint = 0;
    double m_remainingTime = 0;
};
