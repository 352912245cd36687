#include "ZQDatabaseQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

// Everything the thread works on; the thread holds it too, so it outlives a
// queue object destroyed from one of its own blocks.
struct ZQDatabaseQueue::State {
    explicit State(const QString& path)
        : database(path) {}

    ZQDatabase database;
    bool open = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Block> blocks;
    bool stopping = false;
};

namespace {
// The queue whose block runs on this thread right now, if any.
thread_local const ZQDatabaseQueue::State* t_currentQueue = nullptr;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const ZQDatabaseQueue::State* queue)
        : m_previous(t_currentQueue) {
        t_currentQueue = queue;
    }
    ~CurrentQueueScope() { t_currentQueue = m_previous; }

private:
    const ZQDatabaseQueue::State* m_previous;
};

void runLoop(std::shared_ptr<ZQDatabaseQueue::State> state) {
    {
        CurrentQueueScope scope(state.get());
        for (;;) {
            ZQDatabaseQueue::Block block;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
                if (state->blocks.empty())
                    break;
                block = std::move(state->blocks.front());
                state->blocks.pop_front();
            }
            block(state->database);
        }
    }
    state->database.close();
}
} // namespace

ZQDatabaseQueue::ZQDatabaseQueue(const QString& path)
    : m_state(std::make_shared<State>(path)) {
    m_state->open = m_state->database.open();
    m_thread = std::thread(runLoop, m_state);
}

ZQDatabaseQueue::~ZQDatabaseQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

QString ZQDatabaseQueue::path() const {
    return m_state->database.path();
}

bool ZQDatabaseQueue::isOpen() const {
    return m_state->open;
}

void ZQDatabaseQueue::async(Block block) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->blocks.push_back(std::move(block));
    }
    m_state->wake.notify_one();
}

void ZQDatabaseQueue::sync(const Block& block) {
    if (isCurrentThreadInQueue()) {
        block(m_state->database);
        return;
    }
    // The queue's thread parks at this block's turn and lends the database to
    // the caller until the caller's block has run.
    std::promise<void> parked;
    std::promise<void> released;
    std::future<void> parkedFuture = parked.get_future();
    std::shared_future<void> releasedFuture = released.get_future().share();
    async([&parked, releasedFuture](ZQDatabase&) {
        parked.set_value();
        releasedFuture.wait();
    });
    parkedFuture.wait();
    {
        CurrentQueueScope scope(m_state.get());
        block(m_state->database);
    }
    released.set_value();
}

void ZQDatabaseQueue::waitUntilIdle() {
    sync([](ZQDatabase&) {});
}

bool ZQDatabaseQueue::isCurrentThreadInQueue() const {
    return t_currentQueue == m_state.get();
}
