/*
 * Runs one item's transfer and turns the session's callbacks into task states and reports. Each
 * start without a usable transfer makes a new one under a fresh generation number, and callbacks
 * carrying an older number are dropped. State changes pass through setState under the recursive
 * m_lock, which tells the downloader and the queue's operations directly and posts to the outside
 * observer on the main thread. A transfer ends in finishTransfer, and a task without one in
 * taskFailedWith; both inform the item and then give the downloader the result after releasing the
 * lock.
 */
#include "ZQCDownloadTask.h"

#include "ZQCDItem.h"
#include "ZQCDOperation.h"
#include "ZQCDSession.h"
#include "platform/threading/ZQMainThread.h"

std::shared_ptr<ZQCDownloadTask> ZQCDownloadTask::make(std::shared_ptr<ZQCDItemProtocol> item,
                                                       std::shared_ptr<ZQCDSession> session,
                                                       std::weak_ptr<ZQCDTaskDelegate> observer) {
    return std::shared_ptr<ZQCDownloadTask>(
        new ZQCDownloadTask(std::move(item), std::move(session), std::move(observer)));
}

ZQCDownloadTask::ZQCDownloadTask(std::shared_ptr<ZQCDItemProtocol> item, std::shared_ptr<ZQCDSession> session,
                                 std::weak_ptr<ZQCDTaskDelegate> observer)
    : m_item(std::move(item))
    , m_session(std::move(session))
    , m_resultObserver(std::move(observer)) {}

// No lock is needed: the last owner is gone, so the weak pointers held by callbacks can no longer
// be locked. The operations also hold the task from outside and are told here that it is going
// away.
ZQCDownloadTask::~ZQCDownloadTask() {
    for (const std::weak_ptr<ZQCDOperation>& weak : m_operations) {
        if (const std::shared_ptr<ZQCDOperation> operation = weak.lock())
            operation->taskWillDisappear();
    }
}

QString ZQCDownloadTask::identifier() const {
    return m_item->identifier();
}

// Called by start with m_lock held, which protects the reset of m_transferCancelled. Without saved
// resume data the request's resumeData keeps its default value.
std::shared_ptr<ZQCDTransfer> ZQCDownloadTask::downloadTaskWithItem() {
    ZQCDTransferRequest request;
    request.request = m_item->request();
    request.key = m_item->identifier();
    request.location = m_item->locationURL();
    request.resumable = m_item->resumable();
    if (const std::optional<QByteArray> data = m_item->resumeData())
        request.resumeData = *data;

    // The first transfer gets 1, the next 2, and so on. A late report of transfer 1 then compares
    // 1 with 2 and is ignored.
    const quint64 generation = ++m_generation;
    // The task owns the transfer and the callbacks go to the transfer, so a shared pointer in them
    // could keep the task alive through its own transfer.
    const std::weak_ptr<ZQCDownloadTask> weak = weak_from_this();
    ZQCDTransferCallbacks callbacks;
    callbacks.progress = [weak, generation](qint64 completed, qint64 total) {
        const std::shared_ptr<ZQCDownloadTask> task = weak.lock();
        if (task && task->m_generation == generation)
            task->progressWith(completed, total);
    };
    callbacks.resumeDataChanged = [weak, generation](const QByteArray& data) {
        const std::shared_ptr<ZQCDownloadTask> task = weak.lock();
        if (task && task->m_generation == generation && task->m_item->resumable())
            task->m_item->saveResumeData(data);
    };
    callbacks.completion = [weak, generation](const QUrl& location, const std::optional<ZQCDError>& error) {
        // The generation is not tested here but in finishTransfer, under the lock, so that no new
        // transfer can slip in between the test and the drop.
        if (const std::shared_ptr<ZQCDownloadTask> task = weak.lock())
            task->finishTransfer(generation, location, error);
    };
    m_transferCancelled = false;
    return m_session->downloadTask(request, std::move(callbacks));
}

// A cancelled task stays cancelled until readyForStarting or readyForRetrying sets it back to
// waiting. After a pause the same transfer is resumed if it is still there; if its end was
// reported meanwhile, a new one is made.
void ZQCDownloadTask::start() {
    std::lock_guard lock(m_lock);
    if (state() == ZQCDTaskStateCanceled)
        return;
    // A cancelled transfer cannot go on; its late report no longer counts.
    if (!m_downloadTask || m_transferCancelled)
        m_downloadTask = downloadTaskWithItem();
    // The lock spans both steps. Otherwise a quick completion on another thread could store the
    // finished state first and have it overwritten with running.
    m_downloadTask->resume();
    changeState(ZQCDTaskStateRunning);
}

void ZQCDownloadTask::pause() {
    std::lock_guard lock(m_lock);
    if (state() != ZQCDTaskStateRunning)
        return;
    // The state changes before the transfer is suspended, so that if suspending ends the transfer,
    // finishTransfer finds the suspended state and reports no failure.
    changeState(ZQCDTaskStateSuspended);
    if (m_downloadTask)
        m_downloadTask->suspend();
}

void ZQCDownloadTask::cancel() {
    cancel(false);
}

void ZQCDownloadTask::cancelUnlessFinished() {
    cancel(true);
}

void ZQCDownloadTask::cancel(bool unlessFinished) {
    // Keeps the transfer alive for the calls below, which run without the lock while
    // finishTransfer may drop the task's own reference.
    std::shared_ptr<ZQCDTransfer> transfer;
    {
        std::lock_guard lock(m_lock);
        if (unlessFinished && isFinished())
            return;
        changeState(ZQCDTaskStateCanceled);
        transfer = m_transferCancelled ? nullptr : m_downloadTask;
        // With no transfer, the local pointer stays null and the task fails below. With a live
        // one, it is marked and cancelled below. With one already marked, the pointer is null
        // although m_downloadTask is set, and the call ends, so the transfer is cancelled once.
        if (!m_downloadTask) {
            // Never started: it fails at once, below.
        } else if (transfer) {
            m_transferCancelled = true;
        } else {
            return; // already cancelled; its report is on the way
        }
    }
    // This path is taken whenever the task has no transfer, also after finishTransfer has dropped
    // it. A plain cancel of a finished task therefore reports it as failed, which
    // cancelUnlessFinished prevents.
    if (!transfer) {
        taskFailedWith(ZQCDError::notStarted());
        return;
    }
    if (m_item->resumable()) {
        // Captures the item and not the task, so the resume data is saved even if the task is gone
        // when it arrives.
        const std::shared_ptr<ZQCDItemProtocol> item = m_item;
        transfer->cancelByProducingResumeData([item](const QByteArray& data) { item->saveResumeData(data); });
    } else {
        transfer->cancel();
    }
}

void ZQCDownloadTask::readyForRetrying() {
    std::lock_guard lock(m_lock);
    if (m_item->shouldRetry())
        changeState(ZQCDTaskStateWaiting);
}

void ZQCDownloadTask::readyForStarting() {
    changeState(ZQCDTaskStateWaiting);
}

// The lock makes the test and the change one step, so a start on another thread cannot come
// between them. It is recursive, which lets changeState take it again inside.
bool ZQCDownloadTask::readyForStartingUnlessRunning() {
    std::lock_guard lock(m_lock);
    if (state() == ZQCDTaskStateRunning)
        return false;
    readyForStarting();
    return true;
}

// True means only that the task was not transferring: when the item does not retry, the state
// stays as it is and the result is still true.
bool ZQCDownloadTask::readyForRetryingUnlessRunning() {
    std::lock_guard lock(m_lock);
    if (state() == ZQCDTaskStateRunning)
        return false;
    readyForRetrying();
    return true;
}

// Cancelled is not an end state: the transfer's last report is still due and moves the task on to
// failed, or to finished if it carries no error.
bool ZQCDownloadTask::isFinished() const {
    const int current = state();
    return current == ZQCDTaskStateFinished || current == ZQCDTaskStateFailed;
}

// Everything but running qualifies, finished and cancelled included, so this does not tell whether
// a download is still needed.
bool ZQCDownloadTask::isReadyForDowloading() const {
    return state() != ZQCDTaskStateRunning;
}

void ZQCDownloadTask::changeState(int state) {
    std::lock_guard lock(m_lock);
    setState(state);
}

// The caller must hold m_lock, which guards the observers and the operations list. The exchange
// stores the state and yields the old one together, so a repeated state ends here. It uses
// shared_from_this, so it cannot be called from the destructor.
void ZQCDownloadTask::setState(int state) {
    if (m_state.exchange(state) == state)
        return;
    const std::shared_ptr<ZQCDownloadTask> self = shared_from_this();
    // Runs with the lock held, so the downloader sees the changes in order. It may call back into
    // the task on this thread, but must not wait for another thread that needs the task.
    if (const std::shared_ptr<ZQCDTaskDelegate> observer = m_resultObserver.lock())
        observer->taskStateDidChange(self, m_item, state);
    if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = m_taskObserver.lock()) {
        const std::weak_ptr<ZQCDTaskObserverProtocol> weak = observer;
        // The state is copied into the message, so the observer gets each change even if the task
        // has moved on by then. The message keeps the task alive but not the observer.
        ZQMainThread::post([weak, self, state] {
            if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = weak.lock())
                observer->taskStateDidChange(self, self->m_item, state);
        });
    }
    for (auto it = m_operations.begin(); it != m_operations.end();) {
        if (const std::shared_ptr<ZQCDOperation> operation = it->lock()) {
            // An operation must not add another one to this task from here: the recursive lock
            // would let it in, and growing the vector would invalidate the iterator.
            operation->taskStateDidChange(state);
            ++it;
        } else {
            it = m_operations.erase(it);
        }
    }
}

// Progress has its own lock, so reading it does not wait for a state change whose observers are
// still being called.
double ZQCDownloadTask::progress() const {
    std::shared_lock lock(m_progressLock);
    return m_progress;
}

void ZQCDownloadTask::setProgress(double progress) {
    std::unique_lock lock(m_progressLock);
    if (m_progress != progress)
        m_progress = progress;
}

// There is one slot: a second observer replaces the first, and an expired pointer clears it. The
// same holds for addTaskObserver.
void ZQCDownloadTask::addProgressObserver(std::weak_ptr<ZQCDTaskProgressProtocol> observer) {
    std::lock_guard lock(m_lock);
    m_progressObserver = std::move(observer);
}

void ZQCDownloadTask::addTaskObserver(std::weak_ptr<ZQCDTaskObserverProtocol> observer) {
    std::lock_guard lock(m_lock);
    m_taskObserver = std::move(observer);
}

// `fn` may use this task freely on the same thread, but must not wait for a thread that needs the
// task's lock.
void ZQCDownloadTask::whileStateHeld(const std::function<void()>& fn) {
    std::lock_guard lock(m_lock);
    fn();
}

void ZQCDownloadTask::addOperation(const std::weak_ptr<ZQCDOperation>& operation) {
    std::lock_guard lock(m_lock);
    m_operations.push_back(operation);
}

// With 50 of 200 bytes the progress becomes 0.25. When the numbers give no fraction the last
// progress stays, yet the observer still receives both raw counts.
void ZQCDownloadTask::progressWith(qint64 completed, qint64 total) {
    const float done = float(completed);
    const float whole = float(total);
    // An unknown total (-1) says nothing of the fraction; neither does an empty body.
    if (done <= whole && whole > 0)
        setProgress(double(done / whole));
    std::weak_ptr<ZQCDTaskProgressProtocol> weak;
    {
        std::lock_guard lock(m_lock);
        weak = m_progressObserver;
    }
    if (weak.expired())
        return;
    const std::shared_ptr<ZQCDownloadTask> self = shared_from_this();
    ZQMainThread::post([weak, self, completed, total] {
        if (const std::shared_ptr<ZQCDTaskProgressProtocol> observer = weak.lock())
            observer->progressOfItem(self->m_item, self, completed, total);
    });
}

// Uses the generation of the moment, so the report applies to whichever transfer is current and is
// ignored when there is none.
void ZQCDownloadTask::downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) {
    finishTransfer(m_generation.load(), location, error);
}

void ZQCDownloadTask::finishTransfer(quint64 generation, const QUrl& location,
                                     const std::optional<ZQCDError>& error) {
    const std::shared_ptr<ZQCDownloadTask> self = shared_from_this();
    // Takes over the transfer and lies outside the locked block, so the transfer is released after
    // the lock on every way out.
    std::shared_ptr<ZQCDTransfer> dropped;
    bool retry = false;
    {
        std::lock_guard lock(m_lock);
        // The first test drops reports of replaced transfers, the second a repeated report of a
        // transfer that was already handled.
        if (generation != m_generation || !m_downloadTask)
            return;
        dropped = std::move(m_downloadTask);
        const int current = state();
        // The pause keeps the transfer's partial file and resume data: the
        // next start makes a new transfer from them.
        if (current == ZQCDTaskStateSuspended)
            return;
        if (current != ZQCDTaskStateCanceled)
            m_item->itemLoaded();
        // A cancelled task ends here even when its item retries: queuing it
        // again would undo the cancellation.
        retry = error && m_item->shouldRetry() && current != ZQCDTaskStateCanceled;
        // On a retry neither the item nor the outside observer hears of the error, and the state
        // is left alone; the downloader gets taskRetryWithError and takes it from there.
        if (!retry) {
            m_item->downloadFinished(location, error);
            if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = m_taskObserver.lock()) {
                const std::weak_ptr<ZQCDTaskObserverProtocol> weak = observer;
                ZQMainThread::post([weak, self, location, error] {
                    if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = weak.lock())
                        observer->taskDidDownload(self, self->m_item, location, error);
                });
            }
            // Comes after the item was told, so whoever reacts to the new state finds an item that
            // has already handled its result.
            changeState(error ? ZQCDTaskStateFailed : ZQCDTaskStateFinished);
        }
    }
    // The lock is released by now, so the downloader can take its own locks or start other tasks
    // without holding this one's.
    const std::shared_ptr<ZQCDTaskDelegate> observer = m_resultObserver.lock();
    if (!observer)
        return;
    if (retry)
        observer->taskRetryWithError(self, m_item, *error);
    else
        observer->taskDidDownload(self, m_item, error);
}

// Serves tasks that end without a transfer report, such as one cancelled before its start, which
// passes from cancelled to failed here. An empty error is ignored, and observers get an empty
// location.
void ZQCDownloadTask::taskFailedWith(const std::optional<ZQCDError>& error) {
    if (!error)
        return;
    const std::shared_ptr<ZQCDownloadTask> self = shared_from_this();
    {
        std::lock_guard lock(m_lock);
        changeState(ZQCDTaskStateFailed);
        m_item->downloadFinished({}, error);
        if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = m_taskObserver.lock()) {
            const std::weak_ptr<ZQCDTaskObserverProtocol> weak = observer;
            ZQMainThread::post([weak, self, error] {
                if (const std::shared_ptr<ZQCDTaskObserverProtocol> observer = weak.lock())
                    observer->taskDidDownload(self, self->m_item, QUrl(), error);
            });
        }
    }
    if (const std::shared_ptr<ZQCDTaskDelegate> observer = m_resultObserver.lock())
        observer->taskDidDownload(self, m_item, error);
}
