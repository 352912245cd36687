#pragma once

#include "ZQHttpConnection.h"
#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class ZQWorkerThread;

// The embedded HTTP server: one listening socket on 127.0.0.1 at a port the
// system chooses, on a thread of its own, which hands every accepted socket
// to one of its connection threads in turn. Made, started and stopped on one
// thread; connections run on theirs.
//
// At most `maxConnections` connections are open at once: any more wait in
// the system's queue of the listening socket, taking none of the program's
// descriptors, until one ends. When accepting fails (no descriptor or memory
// left), the listener rests for `acceptRetryMs` before it tries again.
class ZQHttpServer {
public:
    // Makes the connection of an accepted socket; called on a connection thread.
    using ConnectionFactory = std::function<ZQHttpConnection*(qintptr descriptor)>;

    struct Options {
        // Connection threads; 0 is one per processor core.
        int threads = 0;
        ZQHttpTimeouts timeouts;
        int maxConnections = 64;
        int acceptRetryMs = 250;
    };

    // The timers give the listener its rest, on the listening thread.
    ZQHttpServer(ConnectionFactory factory, Options options, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQHttpServer();
    ZQHttpServer(const ZQHttpServer&) = delete;
    ZQHttpServer& operator=(const ZQHttpServer&) = delete;

    // Listens; false with the reason when that fails.
    bool start(QString* error = nullptr);
    // Stops listening and ends every connection.
    void stop();
    bool isRunning() const { return m_running; }
    quint16 listeningPort() const { return m_port; }
    int threadCount() const { return int(m_workers.size()); }
    const Options& options() const { return m_options; }

private:
    class Listener;
    struct Worker;

    void dispatch(qintptr descriptor);
    void connectionEnded();

    ConnectionFactory m_factory;
    Options m_options;
    ZQTimerSource& m_timers;
    std::unique_ptr<ZQWorkerThread> m_listenThread;
    Listener* m_listener = nullptr;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::atomic<unsigned> m_next = 0;
    std::atomic<int> m_live = 0;
    std::atomic<bool> m_running = false;
    quint16 m_port = 0;
};
