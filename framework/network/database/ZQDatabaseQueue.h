#pragma once

#include "ZQDatabase.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one serial queue through which every statement of the process runs: a
// dedicated thread that owns the open database and runs blocks strictly in the
// order they were submitted, from whichever thread.
class ZQDatabaseQueue {
public:
    using Block = std::function<void(ZQDatabase& db)>;

    // Opens (creating when missing) the file and starts the thread.
    explicit ZQDatabaseQueue(const QString& path);
    // Runs whatever was already submitted, then closes the file.
    ~ZQDatabaseQueue();
    ZQDatabaseQueue(const ZQDatabaseQueue&) = delete;
    ZQDatabaseQueue& operator=(const ZQDatabaseQueue&) = delete;

    QString path() const { return m_path; }
    bool isOpen() const { return m_open; }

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

private:
    void runLoop();

    const QString m_path;
    ZQDatabase m_database;
    bool m_open = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Block> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};
