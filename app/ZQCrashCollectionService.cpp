/*
 * Answers collection requests on a local server and tells when it has been without work. listen()
 * claims the name and starts the idle time; each accepted socket then goes through serve(), which
 * counts it in m_active, reads one line, runs the collector and writes one line back. The end of
 * the last socket starts the idle time again. idle() is only a signal, so whoever receives it has
 * to end the process.
 */
#include "ZQCrashCollectionService.h"

#include "platform/crash/ZQCrashCollector.h"

#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCrashService, "tandeo.crash.service")

namespace {
constexpr int MaxRequestBytes = 8192;
constexpr int RequestTimeoutMs = 5000;
} // namespace

ZQCrashCollectionService::ZQCrashCollectionService(QString serverName, int idleMs, QObject* parent,
                                                   ZQTimerSource& timers)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_idleMs(idleMs)
    , m_timers(timers)
    , m_idle(timers, this) {
    // Applies to the socket that listen() creates, so it has to be set before that call.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

bool ZQCrashCollectionService::listen() {
    // A socket file left by a helper that died is taken over; a live helper is left alone.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500))
        return false;
    // Reached only when no connection came about within 500 ms; removing the name earlier would
    // cut a live helper off from new clients.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName)) {
        qCWarning(lcCrashService) << "cannot listen on" << m_serverName << m_server.errorString();
        return false;
    }
    startIdleTime();
    return true;
}

void ZQCrashCollectionService::serve(QLocalSocket* socket) {
    m_idle.stop();
    ++m_active;
    socket->setParent(this);
    // A client that stays silent is cut after 5 s. Otherwise its socket would keep m_active above
    // zero and idle() would not come.
    m_timers.start(socket, RequestTimeoutMs, false, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    // Counted on destruction because an error and a disconnect may both be signalled for one
    // socket, while it is destroyed once.
    connect(socket, &QObject::destroyed, this, [this] {
        if (--m_active == 0)
            startIdleTime();
    });
    connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MaxRequestBytes)
                socket->abort();
            return;
        }
        const QString folder = QString::fromUtf8(socket->readLine(MaxRequestBytes)).trimmed();
        const QString zip = ZQCrashCollector::collect(folder);
        socket->write(zip.toUtf8() + '\n');
        // Closes after the pending answer bytes are written; abort() would discard them.
        socket->disconnectFromServer();
    });
}

void ZQCrashCollectionService::startIdleTime() {
    m_idle.start(m_idleMs, false, [this] { Q_EMIT idle(); });
}
