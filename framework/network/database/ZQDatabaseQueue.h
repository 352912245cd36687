#pragma once

#include "ZQDatabase.h"

#include <functional>
#include <memory>

class ZQWorkerThread;

// The one serial queue through which every statement of the process runs: a
// dedicated thread that owns the open database and runs blocks strictly in the
// order they were submitted, from whichever thread.
class ZQDatabaseQueue {
public:
    using Block = std::function<void(ZQDatabase& db)>;

    // Opens (creating when missing) the file and starts the thread.
    explicit ZQDatabaseQueue(const QString& path);
    // Whatever was submitted still runs before the file is closed. The last
    // owner may be a block of the queue itself (a write holding its helper):
    // the thread then finishes on its own instead of being waited for.
    ~ZQDatabaseQueue();
    ZQDatabaseQueue(const ZQDatabaseQueue&) = delete;
    ZQDatabaseQueue& operator=(const ZQDatabaseQueue&) = delete;

    QString path() const;
    bool isOpen() const;

    // Queues the block behind everything submitted before; returns at once.
    void async(Block block);
    // Waits for everything submitted before, then runs the block on the calling
    // thread while the queue holds back everything submitted after. Called from
    // inside a block of this queue it runs the block at once instead of waiting
    // for itself.
    void sync(const Block& block);
    // Returns when every block submitted before the call has run.
    void waitUntilIdle();

    bool isCurrentThreadInQueue() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<ZQWorkerThread> m_thread;
};
