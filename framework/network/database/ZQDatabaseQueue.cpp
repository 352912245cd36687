#include "ZQDatabaseQueue.h"

#include <future>

namespace {
// The queue whose block runs on this thread right now, if any.
thread_local const ZQDatabaseQueue* t_currentQueue = nullptr;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const ZQDatabaseQueue* queue)
        : m_previous(t_currentQueue) {
        t_currentQueue = queue;
    }
    ~CurrentQueueScope() { t_currentQueue = m_previous; }

private:
    const ZQDatabaseQueue* m_previous;
};
} // namespace

ZQDatabaseQueue::ZQDatabaseQueue(const QString& path)
    : m_path(path)
    , m_database(path) {
    m_open = m_database.open();
    m_thread = std::thread([this] { runLoop(); });
}

ZQDatabaseQueue::~ZQDatabaseQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_database.close();
}

void ZQDatabaseQueue::async(Block block) {
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void ZQDatabaseQueue::sync(const Block& block) {
    if (isCurrentThreadInQueue()) {
        block(m_database);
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
        CurrentQueueScope scope(this);
        block(m_database);
    }
    released.set_value();
}

void ZQDatabaseQueue::waitUntilIdle() {
    sync([](ZQDatabase&) {});
}

bool ZQDatabaseQueue::isCurrentThreadInQueue() const {
    return t_currentQueue == this;
}

void ZQDatabaseQueue::runLoop() {
    CurrentQueueScope scope(this);
    for (;;) {
        Block block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        block(m_database);
    }
}
