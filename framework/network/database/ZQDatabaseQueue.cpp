#include "ZQDatabaseQueue.h"

#include "platform/threading/ZQWorkerThread.h"

#include <future>

// Everything the thread works on; every queued block holds it too, so it
// outlives a queue object destroyed from one of its own blocks.
struct ZQDatabaseQueue::State {
    explicit State(const QString& path)
        : database(path) {}

    ZQDatabase database;
    bool open = false;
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
} // namespace

ZQDatabaseQueue::ZQDatabaseQueue(const QString& path)
    : m_state(std::make_shared<State>(path))
    , m_thread(std::make_unique<ZQWorkerThread>(QStringLiteral("database"))) {
    m_state->open = m_state->database.open();
}

ZQDatabaseQueue::~ZQDatabaseQueue() {
    // Behind every block submitted before; the thread's teardown then waits
    // for it, or, from a block of this queue, lets the thread end after it.
    m_thread->post([state = m_state] { state->database.close(); });
    m_thread.reset();
}

QString ZQDatabaseQueue::path() const {
    return m_state->database.path();
}

bool ZQDatabaseQueue::isOpen() const {
    return m_state->open;
}

void ZQDatabaseQueue::async(Block block) {
    m_thread->post([state = m_state, block = std::move(block)] {
        CurrentQueueScope scope(state.get());
        block(state->database);
    });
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
