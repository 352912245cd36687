#include "ZQHttpServer.h"

#include "platform/threading/ZQWorkerThread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

class ZQHttpServer::Listener : public QTcpServer {
public:
    explicit Listener(ZQHttpServer& server)
        : m_server(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_server.dispatch(descriptor); }

private:
    ZQHttpServer& m_server;
};

// A connection thread and the object its connections hang from.
struct ZQHttpServer::Worker {
    std::unique_ptr<ZQWorkerThread> thread;
    QObject* connections = nullptr;
};

ZQHttpServer::ZQHttpServer(ConnectionFactory factory, Options options)
    : m_factory(std::move(factory))
    , m_options(options) {
    const int threads = m_options.threads > 0 ? m_options.threads : qMax(1, QThread::idealThreadCount());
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
    bool listening = false;
    m_listenThread->call([&] {
        listening = m_listener->listen(QHostAddress::LocalHost, 0);
        if (!listening && error)
            *error = m_listener->errorString();
        m_port = listening ? m_listener->serverPort() : 0;
    });
    m_running = listening;
    return listening;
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

void ZQHttpServer::dispatch(qintptr descriptor) {
    if (!m_running) {
        ::close(int(descriptor));
        return;
    }
    Worker& worker = *m_workers[m_next++ % m_workers.size()];
    QObject* connections = worker.connections;
    worker.thread->post([this, descriptor, connections] {
        if (!m_running) {
            ::close(int(descriptor));
            return;
        }
        ZQHttpConnection* connection = m_factory(descriptor);
        if (!connection) {
            ::close(int(descriptor));
            return;
        }
        connection->setParent(connections);
        connection->start();
    });
}
