#include "ZQHttpServer.h"

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QSocketNotifier>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The listening socket, on the listening thread. It takes connections while
// the server has room for them, and stops reading the socket otherwise, so
// that neither a full server nor a failing accept keeps it busy.
class ZQHttpServer::Listener : public QObject {
public:
    explicit Listener(ZQHttpServer& server)
        : m_server(server)
        , m_retry(server.m_timers, this) {}
    ~Listener() override { close(); }

    // Listens on 127.0.0.1 at a port the system chooses; its number, or 0.
    quint16 listen(QString* error) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd, SOMAXCONN) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return 0;
        }
        m_fd = fd;
        m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptAll(); });
        return ntohs(address.sin_port);
    }

    void close() {
        m_retry.stop();
        delete m_notifier;
        m_notifier = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Reads the socket again once the server has room.
    void resume() {
        if (m_notifier && !m_retry.isActive() && m_server.m_live < m_server.m_options.maxConnections)
            m_notifier->setEnabled(true);
    }

private:
    void acceptAll() {
        while (m_server.m_live < m_server.m_options.maxConnections) {
            const int descriptor = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (descriptor >= 0) {
                m_server.dispatch(descriptor);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // The connection stays queued: without a rest the socket
                // would wake the thread again at once.
                m_notifier->setEnabled(false);
                m_retry.start(m_server.m_options.acceptRetryMs, false, [this] { resume(); });
            }
            return;
        }
        // A connection that ends lets the listener go on.
        m_notifier->setEnabled(false);
    }

    ZQHttpServer& m_server;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // Runs on the listening thread, where the listener lives.
    ZQTimer m_retry;
};

// A connection thread and the object its connections hang from.
struct ZQHttpServer::Worker {
    std::unique_ptr<ZQWorkerThread> thread;
    QObject* connections = nullptr;
};

ZQHttpServer::ZQHttpServer(ConnectionFactory factory, Options options, ZQTimerSource& timers)
    : m_factory(std::move(factory))
    , m_options(options)
    , m_timers(timers) {
    const int threads = m_options.threads > 0 ? m_options.threads : qMax(1, QThread::idealThreadCount());
    m_options.maxConnections = qMax(1, m_options.maxConnections);
    m_listenThread = std::make_unique<ZQWorkerThread>(QStringLiteral("ZQHttpServer listen"));
    m_listener = m_listenThread->adopt(new Listener(*this));
    for (int i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->thread = std::make_unique<ZQWorkerThread>(QStringLiteral("ZQHttpServer %1").arg(i));
        worker->connections = worker->thread->adopt(new QObject);
        m_workers.push_back(std::move(worker));
    }
}

ZQHttpServer::~ZQHttpServer() {
    stop();
    // The threads end (and delete what they hold) before the factory goes.
    m_workers.clear();
    m_listenThread.reset();
}

bool ZQHttpServer::start(QString* error) {
    if (m_running)
        return true;
    quint16 port = 0;
    m_listenThread->call([&] { port = m_listener->listen(error); });
    m_port = port;
    m_running = port != 0;
    return m_running;
}

void ZQHttpServer::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_listenThread->call([this] { m_listener->close(); });
    for (const auto& worker : m_workers) {
        QObject* connections = worker->connections;
        worker->thread->call([connections] { qDeleteAll(connections->children()); });
    }
}

void ZQHttpServer::connectionEnded() {
    // Only the end that makes room again wakes the listener.
    if (m_live-- == m_options.maxConnections)
        m_listenThread->post([this] { m_listener->resume(); });
}

void ZQHttpServer::dispatch(qintptr descriptor) {
    ++m_live;
    Worker& worker = *m_workers[m_next++ % m_workers.size()];
    QObject* connections = worker.connections;
    worker.thread->post([this, descriptor, connections] {
        ZQHttpConnection* connection = m_running ? m_factory(descriptor) : nullptr;
        if (!connection) {
            ::close(int(descriptor));
            connectionEnded();
            return;
        }
        QObject::connect(connection, &QObject::destroyed, [this] { connectionEnded(); });
        connection->setParent(connections);
        connection->start();
    });
}
