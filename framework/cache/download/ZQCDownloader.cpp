/*
 * Turns items into registered tasks and runs them through one operation queue; the tasks report
 * back through the delegate methods at the end, which refresh the counts, queue a retry or close
 * the group. Group commands work through a copy of the task list and then call setState(), which
 * updates the running-time budget, holds or releases the queue and informs the observer. Both
 * mutexes are non-recursive, so code holding one must not call a method that locks it again.
 */
#include "ZQCDownloader.h"

#include "ZQCDClock.h"
#include "ZQCDItem.h"
#include "ZQCDOperation.h"
#include "platform/threading/ZQMainThread.h"

std::shared_ptr<ZQCDownloader> ZQCDownloader::make(const QString& identifier, int maxConcurrentNumber,
                                                   std::weak_ptr<ZQDownloaderDelegate> delegate,
                                                   ZQCDSessionFactory sessions, ZQCDClock& clock) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new. A
    // shared_ptr must own the object, because timer calls and observer posts use
    // shared_from_this(). This overload sets the background flag to false, while the longer one
    // defaults it to true.
    return std::shared_ptr<ZQCDownloader>(new ZQCDownloader(
        identifier, maxConcurrentNumber, std::move(delegate), std::move(sessions), clock, 0, false));
}

std::shared_ptr<ZQCDownloader> ZQCDownloader::make(const QString& identifier, int maxConcurrentNumber,
                                                   std::weak_ptr<ZQDownloaderDelegate> delegate,
                                                   ZQCDSessionFactory sessions, ZQCDClock& clock,
                                                   int timeoutInterval, bool isBackground) {
    return std::shared_ptr<ZQCDownloader>(new ZQCDownloader(identifier, maxConcurrentNumber,
                                                            std::move(delegate), std::move(sessions), clock,
                                                            timeoutInterval, isBackground));
}

// The clock is kept by reference, so it must outlive the downloader, including the time a pending
// timer call keeps the downloader alive.
ZQCDownloader::ZQCDownloader(const QString& identifier, int maxConcurrentNumber,
                             std::weak_ptr<ZQDownloaderDelegate> delegate, ZQCDSessionFactory sessions,
                             ZQCDClock& clock, int timeoutInterval, bool isBackground)
    : m_identifier(identifier)
    , m_delegate(std::move(delegate))
    , m_sessions(std::move(sessions))
    , m_clock(clock)
    , m_timeInterval(timeoutInterval)
    , m_backgroundEnable(isBackground)
    , m_queue(std::make_unique<ZQCDOperationQueue>(QStringLiteral("ZQCDQueue ") + identifier,
                                                   maxConcurrentNumber)) {}

// Defaulted here because the header only forward-declares ZQCDOperationQueue, and the unique_ptr
// needs the complete type to delete the queue.
ZQCDownloader::~ZQCDownloader() = default;

void ZQCDownloader::reconfigureConcurrentNumber(int number) {
    if (m_queue->maxConcurrentOperationCount() != number)
        m_queue->setMaxConcurrentOperationCount(number);
}

int ZQCDownloader::maxConcurrentNumber() const {
    return m_queue->maxConcurrentOperationCount();
}

std::shared_ptr<ZQCDSession> ZQCDownloader::sessionManager() {
    // Creation happens under the lock, so two threads asking at once share one session. The
    // factory therefore must not call back into methods that take m_lock. If it returns null, it
    // is asked again next time.
    std::lock_guard lock(m_lock);
    if (!m_session && m_sessions)
        m_session = m_sessions();
    return m_session;
}

// ---- Tasks

std::shared_ptr<ZQCDownloadTask> ZQCDownloader::registerTask(const std::shared_ptr<ZQCDItemProtocol>& item,
                                                             bool* made) {
    *made = false;
    if (!item)
        return nullptr;
    const QString identifier = item->identifier();
    // Fetched before m_lock is taken, because sessionManager() locks the same mutex.
    const std::shared_ptr<ZQCDSession> session = sessionManager();
    std::lock_guard lock(m_lock);
    // An item with a known identifier gets the task already registered, and made stays false so
    // that the caller does not queue it again. Search and insertion share one lock, or two threads
    // could both register the same identifier.
    for (const std::shared_ptr<ZQCDownloadTask>& task : m_tasks) {
        if (task->identifier() == identifier)
            return task;
    }
    std::shared_ptr<ZQCDownloadTask> task = ZQCDownloadTask::make(item, session, weak_from_this());
    m_tasks.push_back(task);
    *made = true;
    return task;
}

// Each call wraps the task in a new operation, so a task started again after a pause or failure is
// queued afresh.
void ZQCDownloader::enqueue(const std::shared_ptr<ZQCDownloadTask>& task) {
    m_queue->addOperation(ZQCDOperation::make(task));
}

// A null item gives a null task. A known identifier gives the existing task without starting it,
// even if it is paused or failed.
std::shared_ptr<ZQCDownloadTask> ZQCDownloader::taskEnqueue(const std::shared_ptr<ZQCDItemProtocol>& item) {
    bool made = false;
    std::shared_ptr<ZQCDownloadTask> task = registerTask(item, &made);
    if (made) {
        reportTasksState();
        enqueue(task);
    }
    return task;
}

QList<std::shared_ptr<ZQCDownloadTask>>
ZQCDownloader::tasksEnqueue(const QList<std::shared_ptr<ZQCDItemProtocol>>& items) {
    // One entry per item, in the same order: a null item leaves a null entry, and two items with
    // one identifier give the same task twice.
    QList<std::shared_ptr<ZQCDownloadTask>> tasks;
    for (const std::shared_ptr<ZQCDItemProtocol>& item : items)
        tasks.append(taskEnqueue(item));
    return tasks;
}

// Registers without queueing; the task waits for start(), retry() or a group command such as
// startAll().
std::shared_ptr<ZQCDownloadTask> ZQCDownloader::taskReady(const std::shared_ptr<ZQCDItemProtocol>& item) {
    bool made = false;
    std::shared_ptr<ZQCDownloadTask> task = registerTask(item, &made);
    if (made)
        reportTasksState();
    return task;
}

QList<std::shared_ptr<ZQCDownloadTask>>
ZQCDownloader::tasksReady(const QList<std::shared_ptr<ZQCDItemProtocol>>& items) {
    QList<std::shared_ptr<ZQCDownloadTask>> tasks;
    for (const std::shared_ptr<ZQCDItemProtocol>& item : items)
        tasks.append(taskReady(item));
    return tasks;
}

std::shared_ptr<ZQCDownloadTask> ZQCDownloader::taskByIdentifier(const QString& identifier) const {
    std::lock_guard lock(m_lock);
    for (const std::shared_ptr<ZQCDownloadTask>& task : m_tasks) {
        if (task->identifier() == identifier)
            return task;
    }
    return nullptr;
}

QList<std::shared_ptr<ZQCDownloadTask>> ZQCDownloader::tasks() const {
    // Callers loop over the returned copy without the lock, which lets remove() change m_tasks and
    // lets tasks report back into methods that take m_lock.
    std::lock_guard lock(m_lock);
    return QList<std::shared_ptr<ZQCDownloadTask>>(m_tasks.begin(), m_tasks.end());
}

void ZQCDownloader::start(const std::shared_ptr<ZQCDownloadTask>& task) {
    // Checked and set in one step: the queue may start the task meanwhile,
    // and a running task sent back to waiting would give up its place.
    if (task && task->readyForStartingUnlessRunning())
        enqueue(task);
}

void ZQCDownloader::resume(const std::shared_ptr<ZQCDownloadTask>& task) {
    start(task);
}

void ZQCDownloader::retry(const std::shared_ptr<ZQCDownloadTask>& task) {
    if (task && task->readyForRetryingUnlessRunning())
        enqueue(task);
}

void ZQCDownloader::pasue(const std::shared_ptr<ZQCDownloadTask>& task) {
    if (task)
        task->pause();
}

void ZQCDownloader::cancel(const std::shared_ptr<ZQCDownloadTask>& task) {
    if (task)
        task->cancelUnlessFinished();
}

void ZQCDownloader::remove(const std::shared_ptr<ZQCDownloadTask>& task) {
    if (!task)
        return;
    // The lock covers just the erase: reportTasksState() takes m_lock itself, and cancelling may
    // bring reports that do too.
    task->cancelUnlessFinished();
    {
        std::lock_guard lock(m_lock);
        m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
    }
    reportTasksState();
}

void ZQCDownloader::clean() {
    // Loops over a copy, since remove() erases from m_tasks. Each removal rebuilds the counts.
    for (const std::shared_ptr<ZQCDownloadTask>& task : tasks())
        remove(task);
}

// ---- The group

void ZQCDownloader::startAll() {
    const QList<std::shared_ptr<ZQCDownloadTask>> snapshot = tasks();
    // With no task to report an end, nothing would move an empty group out of running.
    if (snapshot.isEmpty()) {
        setState(ZQCDownloaderStateFinished);
        return;
    }
    for (const std::shared_ptr<ZQCDownloadTask>& task : snapshot)
        start(task);
    // Comes after the starts: if the group was paused, the queue is still held while tasks are
    // added, and this change releases it.
    setState(ZQCDownloaderStateRunning);
}

void ZQCDownloader::pasueAll() {
    if (currentState() != ZQCDownloaderStateRunning)
        return;
    // Held first: a paused task frees its place, and the next waiting task
    // would take it while the group is meant to stand still.
    m_queue->setSuspended(true);
    for (const std::shared_ptr<ZQCDownloadTask>& task : tasks())
        pasue(task);
    setState(ZQCDownloaderStatePaused);
}

// Accepts the paused state alone; a suspended group needs wakeUpFromSuspension(). Unlike that
// method, it also starts tasks that were paused singly before the group was.
void ZQCDownloader::resumeAll() {
    if (currentState() != ZQCDownloaderStatePaused)
        return;
    const QList<std::shared_ptr<ZQCDownloadTask>> snapshot = tasks();
    if (snapshot.isEmpty()) {
        setState(ZQCDownloaderStateFinished);
        return;
    }
    for (const std::shared_ptr<ZQCDownloadTask>& task : snapshot)
        start(task);
    setState(ZQCDownloaderStateRunning);
}

// Tasks are cancelled before the state changes, because leaving paused or suspended releases the
// queue and waiting tasks could start.
void ZQCDownloader::cancelAll() {
    for (const std::shared_ptr<ZQCDownloadTask>& task : tasks())
        cancel(task);
    setState(ZQCDownloaderStateCanceled);
}

void ZQCDownloader::suspendBy(const std::shared_ptr<ZQCDownloader>& other) {
    m_queue->setSuspended(true);
    std::vector<std::weak_ptr<ZQCDownloadTask>> paused;
    for (const std::shared_ptr<ZQCDownloadTask>& task : tasks()) {
        // Notes just the tasks this suspension stopped: of a running, a paused and a finished
        // task, the first alone is kept, so the wake-up leaves an earlier single pause in place.
        // The state is read again because the task may have ended before the pause reached it.
        const bool wasRunning = task->state() == ZQCDTaskStateRunning;
        pasue(task);
        if (wasRunning && task->state() == ZQCDTaskStateSuspended)
            paused.push_back(task);
    }
    {
        std::lock_guard lock(m_lock);
        m_suspendedTasks = std::move(paused);
    }
    setState(ZQCDownloaderStateSuspended);
    std::weak_ptr<ZQDownloaderStateDelegate> weak;
    {
        std::lock_guard lock(m_lock);
        weak = m_stateObserver;
    }
    if (weak.expired())
        return;
    ZQMainThread::post([weak, other] {
        if (const std::shared_ptr<ZQDownloaderStateDelegate> observer = weak.lock())
            observer->downloaderSuspendBy(other);
    });
}

void ZQCDownloader::wakeUpFromSuspension() {
    if (currentState() != ZQCDownloaderStateSuspended)
        return;
    std::vector<std::weak_ptr<ZQCDownloadTask>> paused;
    {
        std::lock_guard lock(m_lock);
        // The swap empties the stored list, so a task is woken once per suspension.
        paused.swap(m_suspendedTasks);
    }
    const QList<std::shared_ptr<ZQCDownloadTask>> registered = tasks();
    bool goesOn = false;
    for (const std::weak_ptr<ZQCDownloadTask>& weak : paused) {
        const std::shared_ptr<ZQCDownloadTask> task = weak.lock();
        // Skips tasks that were removed or changed state during the suspension. If two were noted
        // and one has been removed, the other alone is started.
        if (task && registered.contains(task) && task->state() == ZQCDTaskStateSuspended) {
            start(task);
            goesOn = true;
        }
    }
    // Tasks still waiting in the held queue go on as well; finished and
    // failed ones stay as they are.
    for (const std::shared_ptr<ZQCDownloadTask>& task : registered)
        goesOn = goesOn || task->state() == ZQCDTaskStateWaiting;
    setState(goesOn ? ZQCDownloaderStateRunning : ZQCDownloaderStateFinished);
}

int ZQCDownloader::currentState() const {
    std::lock_guard lock(m_stateLock);
    return m_state;
}

void ZQCDownloader::setState(int state) {
    {
        // Budget, state and queue hold change under one lock, so two concurrent calls cannot leave
        // the state of one with the queue hold of the other.
        std::lock_guard lock(m_stateLock);
        const int original = m_state;
        // Setting the same state again makes no new timer call and sends no message.
        if (original == state)
            return;
        refreshEndPointBy(state, original);
        m_state = state;
        m_queue->setSuspended(state == ZQCDownloaderStatePaused || state == ZQCDownloaderStateSuspended);
    }
    std::weak_ptr<ZQDownloaderStateDelegate> weak;
    {
        std::lock_guard lock(m_lock);
        weak = m_stateObserver;
    }
    if (weak.expired())
        return;
    // The message keeps the downloader alive until it runs and carries the state of this change,
    // even if the group has moved on since.
    const std::shared_ptr<ZQCDownloader> self = shared_from_this();
    ZQMainThread::post([weak, self, state] {
        if (const std::shared_ptr<ZQDownloaderStateDelegate> observer = weak.lock())
            observer->downloaderStateDidChange(self, state);
    });
}

// ---- Observer, priority and memo

void ZQCDownloader::addStateObserver(std::weak_ptr<ZQDownloaderStateDelegate> observer) {
    {
        std::lock_guard lock(m_lock);
        // There is one observer, and a new one replaces the old. The report below gives it the
        // current counts; the state is sent at the next change.
        m_stateObserver = std::move(observer);
    }
    reportTasksState();
}

std::optional<ZQCDError> ZQCDownloader::configurePriority(int priority) {
    const std::shared_ptr<ZQDownloaderDelegate> delegate = m_delegate.lock();
    if (!delegate)
        return std::nullopt;
    std::optional<ZQCDError> error;
    // The delegate must answer inside the call, as the error is read right after it. With an
    // error, or without a delegate, the priority stays as it was.
    delegate->requestPriority(priority, shared_from_this(), &error);
    if (!error)
        m_priority = priority;
    return error;
}

void ZQCDownloader::recoredMemo(const std::vector<std::shared_ptr<ZQCDownloader>>& downloaders) {
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders)
        m_memo.add(downloader);
}

void ZQCDownloader::cleanMemo() {
    m_memo.clear();
}

void ZQCDownloader::reviewMemo() {
    // These strong pointers keep the members alive while the delegate looks at them.
    const std::vector<std::shared_ptr<ZQCDownloader>> members = m_memo.items();
    const std::shared_ptr<ZQDownloaderDelegate> delegate = m_delegate.lock();
    if (!members.empty() && delegate)
        delegate->memoReview(shared_from_this(), members);
}

// ---- Running-time budget

void ZQCDownloader::configureRunningDuration(int seconds) {
    bool schedule = false;
    {
        std::lock_guard lock(m_stateLock);
        const double now = m_clock.now();
        // Set to 60 while running at time 100, the end point becomes 160. In another state it is
        // just 100, and refreshEndPointBy() works out the real one when the group starts.
        m_remainingTime = seconds;
        if (m_state == ZQCDownloaderStateRunning) {
            // The new budget counts from now; keeping the old end point would
            // make the change do nothing.
            m_endPoint = now + seconds;
            schedule = true;
        } else {
            m_endPoint = now;
        }
    }
    if (schedule)
        cancelDownloaderAfter(seconds);
}

double ZQCDownloader::endPoint() const {
    std::lock_guard lock(m_stateLock);
    return m_endPoint;
}

double ZQCDownloader::remainingTime() const {
    std::lock_guard lock(m_stateLock);
    return m_remainingTime;
}

// Called with the state lock held.
void ZQCDownloader::refreshEndPointBy(int state, int original) {
    // Example with 60 seconds left: running from 100 ends at 160; a pause at 130 stores 160 - 130
    // = 30 and moves the end point to 130; running again from 140 ends at 170.
    const double now = m_clock.now();
    if (state == ZQCDownloaderStateRunning) {
        if (m_remainingTime > 0) {
            m_endPoint = now + m_remainingTime;
            // The state lock is held here, so the clock must not run the call inside callAfter():
            // endPointFired() takes the same lock.
            cancelDownloaderAfter(m_remainingTime);
        }
    } else if (original == ZQCDownloaderStateRunning) {
        if (m_endPoint - now > 0) {
            m_remainingTime = m_endPoint - now;
            m_endPoint = now;
        }
    }
}

void ZQCDownloader::cancelDownloaderAfter(double seconds) {
    // The call keeps the downloader until it has run.
    m_clock.callAfter(seconds, [self = shared_from_this()] { self->endPointFired(); });
}

// Timer calls are not withdrawn, so each checks the budget when it fires. Started at 100 with 60
// seconds, paused at 130 and resumed at 140, the first call fires at 160, finds the end point 170
// and waits another 10 seconds.
void ZQCDownloader::endPointFired() {
    double rest = 0;
    {
        std::lock_guard lock(m_stateLock);
        const double now = m_clock.now();
        if (now < m_endPoint) {
            // An earlier call, from before a pause or a new budget: the
            // budget now ends later, so look again then.
            if (m_state == ZQCDownloaderStateRunning)
                rest = m_endPoint - now;
            else
                return;
        }
    }
    if (rest > 0) {
        cancelDownloaderAfter(rest);
        return;
    }
    cancelTasksIfNeed();
}

void ZQCDownloader::cancelTasksIfNeed() {
    // A second timer call for the same end point finds the group canceled and does nothing.
    if (currentState() == ZQCDownloaderStateRunning)
        cancelAll();
}

// ---- Task reports

void ZQCDownloader::reportTasksState() {
    std::weak_ptr<ZQDownloaderStateDelegate> weak;
    {
        std::lock_guard lock(m_lock);
        // Counts are rebuilt from the task states each time, so a repeated report cannot shift
        // them. The states are read with m_lock held, so state() must not call back into methods
        // that take it.
        m_waiting = m_running = m_suspend = m_canceled = m_finished = m_failed = 0;
        for (const std::shared_ptr<ZQCDownloadTask>& task : m_tasks) {
            switch (task->state()) {
            case ZQCDTaskStateWaiting:
                ++m_waiting;
                break;
            case ZQCDTaskStateRunning:
                ++m_running;
                break;
            case ZQCDTaskStateSuspended:
                ++m_suspend;
                break;
            case ZQCDTaskStateCanceled:
                ++m_canceled;
                break;
            case ZQCDTaskStateFinished:
                ++m_finished;
                break;
            case ZQCDTaskStateFailed:
                ++m_failed;
                break;
            }
        }
        m_total = int(m_tasks.size());
        weak = m_stateObserver;
    }
    if (weak.expired())
        return;
    const std::weak_ptr<ZQCDownloader> downloader = weak_from_this();
    // The weak reference lets the downloader go while a report is pending. Counters are read when
    // the call runs, so several pending reports may deliver the same, latest numbers.
    ZQMainThread::post([weak, downloader] {
        const std::shared_ptr<ZQDownloaderStateDelegate> observer = weak.lock();
        const std::shared_ptr<ZQCDownloader> self = downloader.lock();
        if (!observer || !self)
            return;
        int waiting, running, suspend, canceled, failed, finished, total;
        {
            std::lock_guard lock(self->m_lock);
            waiting = self->m_waiting;
            running = self->m_running;
            suspend = self->m_suspend;
            canceled = self->m_canceled;
            failed = self->m_failed;
            finished = self->m_finished;
            total = self->m_total;
        }
        // Failed comes before finished: two waiting, one running and two finished tasks arrive as
        // 2, 1, 0, 0, 0, 2, 5.
        observer->tasksOfDownloader(self, waiting, running, suspend, canceled, failed, finished, total);
    });
}

void ZQCDownloader::taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>& task,
                                       const std::shared_ptr<ZQCDItemProtocol>& item, int state) {
    Q_UNUSED(task);
    Q_UNUSED(item);
    Q_UNUSED(state);
    reportTasksState();
}

void ZQCDownloader::taskRetryWithError(const std::shared_ptr<ZQCDownloadTask>& task,
                                       const std::shared_ptr<ZQCDItemProtocol>& item,
                                       const ZQCDError& error) {
    Q_UNUSED(item);
    Q_UNUSED(error);
    // The task itself asks for this retry, so the running check of retry() is left out. The reset
    // comes before queueing, since the queue may start the task at once.
    task->readyForRetrying();
    enqueue(task);
}

void ZQCDownloader::taskDidDownload(const std::shared_ptr<ZQCDownloadTask>& task,
                                    const std::shared_ptr<ZQCDItemProtocol>& item,
                                    const std::optional<ZQCDError>& error) {
    Q_UNUSED(task);
    Q_UNUSED(item);
    Q_UNUSED(error);
    {
        std::lock_guard lock(m_lock);
        // The whole list decides, not the reported task: with three tasks, the first two ends
        // return here and the third goes on.
        for (const std::shared_ptr<ZQCDownloadTask>& registered : m_tasks) {
            if (!registered->isFinished())
                return;
        }
    }
    // m_lock is released by now, since setState() takes it to read the observer. The state changes
    // before the delegate is told, so downloaderDidFinished() meets a group already marked
    // finished.
    if (reviewMemoAutomatically())
        reviewMemo();
    setState(ZQCDownloaderStateFinished);
    if (const std::shared_ptr<ZQDownloaderDelegate> delegate = m_delegate.lock())
        delegate->downloaderDidFinished(shared_from_this());
}
