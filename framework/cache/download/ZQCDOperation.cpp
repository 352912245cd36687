/*
 * Limits how many tasks transfer at once by making each start hold a place in a queue. An added
 * operation waits in order until `schedule` gives it a place and posts its `start` to the queue's
 * thread. The place stays taken after `start` returns, until the task reports a state other than
 * running or disappears. `finish` then calls the hook that `addOperation` set, which frees the
 * place and schedules again. Operations and the queue's state have separate mutexes, and neither
 * is held while the hook or a post runs.
 */
#include "ZQCDOperation.h"

#include "ZQCDThreads.h"
#include "ZQCDownloadTask.h"

#include <deque>
#include <vector>

// Registers only after construction, because the task takes a shared pointer and none exists yet
// inside the constructor. With a null task the operation is still usable: its `start` finishes at
// once.
std::shared_ptr<ZQCDOperation> ZQCDOperation::make(const std::shared_ptr<ZQCDownloadTask>& task) {
    std::shared_ptr<ZQCDOperation> operation(new ZQCDOperation(task));
    if (task)
        task->addOperation(operation);
    return operation;
}

ZQCDOperation::ZQCDOperation(const std::shared_ptr<ZQCDownloadTask>& task)
    : m_task(task) {}

ZQCDOperation::~ZQCDOperation() = default;

void ZQCDOperation::start() {
    const std::shared_ptr<ZQCDownloadTask> task = m_task.lock();
    bool running = false;
    auto run = [&] {
        {
            std::lock_guard lock(m_mutex);
            if (m_started)
                return;
            m_started = true;
            // A task that another operation already runs needs no second place.
            if (m_cancelled || !task || task->state() == ZQCDTaskStateRunning)
                return;
            m_executing = true;
        }
        // `m_mutex` is released by now: the task reports its new state to `taskStateDidChange`,
        // which locks the same non-recursive mutex.
        task->start();
        running = task->state() == ZQCDTaskStateRunning;
    };
    // Decided under the task's lock: a state the task reaches meanwhile
    // would otherwise reach this operation only after it had started the task.
    if (task)
        task->whileStateHeld(run);
    else
        run();
    // A task that did not start (a cancelled one) must not keep the place.
    if (!running)
        finish();
}

// An operation still waiting keeps its position in the queue; when its turn comes, `start` sees
// the flag and gives the place straight back.
void ZQCDOperation::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    if (const std::shared_ptr<ZQCDownloadTask> task = m_task.lock())
        task->cancel();
}

bool ZQCDOperation::isCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool ZQCDOperation::isExecuting() const {
    std::lock_guard lock(m_mutex);
    return m_executing && !m_task.expired();
}

// A task that is gone counts as finished even if `finish` has not run yet.
bool ZQCDOperation::isFinished() const {
    std::lock_guard lock(m_mutex);
    return m_finished || m_task.expired();
}

// The same state means different things before and after `start`: waiting ends a started operation
// but leaves an unstarted one untouched, while a paused task ends the first and marks the second
// cancelled.
void ZQCDOperation::taskStateDidChange(int state) {
    bool end = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        if (m_started) {
            // Any state but running ends the transfer this operation started,
            // a return to waiting for a retry included: the retry gets an
            // operation of its own.
            if (state != ZQCDTaskStateRunning)
                end = true;
        } else if (state != ZQCDTaskStateWaiting && state != ZQCDTaskStateRunning) {
            // Not started yet: the queue starts it later and it ends at once.
            m_cancelled = true;
        }
    }
    if (end)
        finish();
}

// An operation not yet started holds no finished state to report; `start` later finds the task
// gone and finishes then.
void ZQCDOperation::taskWillDisappear() {
    bool started = false;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        started = m_started;
    }
    if (started)
        finish();
}

void ZQCDOperation::finish() {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_finished = true;
        m_executing = false;
        // Moved to a local because the hook may drop the queue's reference to this operation; no
        // member is touched after the call.
        hook = std::move(m_onFinished);
    }
    if (hook)
        hook();
}

struct ZQCDOperationQueue::State {
    mutable std::mutex mutex;
    std::deque<std::shared_ptr<ZQCDOperation>> waiting;
    std::vector<std::shared_ptr<ZQCDOperation>> running;
    int width = DefaultWidth;
    bool suspended = false;
    // The last reference to the state can be the one `finished` holds on this very thread, hence
    // the pointer with its own deleter.
    ZQCDWorkerThreadPointer thread;

    int effectiveWidth() const { return width < 0 ? DefaultWidth : width; }

    // Hands as many waiting operations to the thread as there are free places.
    static void schedule(const std::shared_ptr<State>& state) {
        // Places are taken under the lock, before any `start` runs, so that concurrent calls
        // cannot exceed the width. With width 6, four running and three waiting, two move over and
        // one stays.
        std::vector<std::shared_ptr<ZQCDOperation>> starting;
        {
            std::lock_guard lock(state->mutex);
            while (!state->suspended && int(state->running.size()) < state->effectiveWidth() &&
                   !state->waiting.empty()) {
                starting.push_back(state->waiting.front());
                state->waiting.pop_front();
                state->running.push_back(starting.back());
            }
        }
        for (const std::shared_ptr<ZQCDOperation>& operation : starting)
            state->thread->post([operation] { operation->start(); });
    }

    static void finished(const std::weak_ptr<State>& weak, ZQCDOperation* operation) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // Declared outside the locked block so that an operation losing its last reference here is
        // destroyed after the mutex is released.
        std::shared_ptr<ZQCDOperation> released;
        {
            std::lock_guard lock(state->mutex);
            for (auto it = state->running.begin(); it != state->running.end(); ++it) {
                if (it->get() == operation) {
                    released = std::move(*it);
                    state->running.erase(it);
                    break;
                }
            }
        }
        schedule(state);
    }
};

ZQCDOperationQueue::ZQCDOperationQueue(const QString& name, int maxConcurrentOperationCount)
    : m_state(std::make_shared<State>()) {
    m_state->width = maxConcurrentOperationCount;
    m_state->thread.reset(new ZQWorkerThread(name));
}

ZQCDOperationQueue::~ZQCDOperationQueue() = default;

void ZQCDOperationQueue::addOperation(const std::shared_ptr<ZQCDOperation>& operation) {
    if (!operation)
        return;
    {
        std::lock_guard lock(operation->m_mutex);
        const std::weak_ptr<State> weak = m_state;
        ZQCDOperation* raw = operation.get();
        // The state owns its operations, so a strong reference back from the hook would form a
        // cycle. The raw pointer is only compared, never dereferenced.
        operation->m_onFinished = [weak, raw] { State::finished(weak, raw); };
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->waiting.push_back(operation);
    }
    State::schedule(m_state);
}

int ZQCDOperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->width;
}

// Lowering the width stops nothing: going from 6 to 2 with five running, no operation starts until
// fewer than two remain. Raising it starts waiting ones right away.
void ZQCDOperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->width = count;
    }
    State::schedule(m_state);
}

void ZQCDOperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->suspended == suspended)
            return;
        m_state->suspended = suspended;
    }
    State::schedule(m_state);
}

bool ZQCDOperationQueue::isSuspended() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->suspended;
}

int ZQCDOperationQueue::waitingCount() const {
    std::lock_guard lock(m_state->mutex);
    return int(m_state->waiting.size());
}

// Counts from the moment a place is taken, so it includes operations whose `start` is still
// pending on the thread.
int ZQCDOperationQueue::runningCount() const {
    std::lock_guard lock(m_state->mutex);
    return int(m_state->running.size());
}

void ZQCDOperationQueue::sync() const {
    m_state->thread->call([] {});
}
