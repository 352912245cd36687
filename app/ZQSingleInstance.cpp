/*
 * Passes the arguments of a later start to the program already running, over a local socket. One
 * side connects, checks the peer's account, writes one JSON array and closes; the other gathers
 * bytes until the connection ends, then decodes them and emits the arguments. The messages carry
 * no length, so the disconnect marks their end. Listening first clears away a dead socket of the
 * same account, and both sides apply the same size limit.
 */
#include "ZQSingleInstance.h"

#include "ZQUserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "tandeo.instance")
} // namespace

ZQSingleInstance::ZQSingleInstance(const QString& name, PeerAccount peerAccount, QObject* parent,
                                   ZQTimerSource& timers)
    : QObject(parent)
    , m_name(name)
    , m_peerAccount(std::move(peerAccount))
    , m_timers(timers) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ZQSingleInstance::onNewConnection);
}

QString ZQSingleInstance::standardName() {
    const QString folder = ZQUserRuntimeFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("tandeo.instance"));
}

std::optional<uid_t> ZQSingleInstance::peerCredentials(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

// Must give the place QLocalServer uses, or listen() would examine one file and bind another: an
// absolute name stands as it is, a relative one lies in the temporary folder.
QString ZQSingleInstance::socketPath() const {
    return QDir::isAbsolutePath(m_name) ? m_name : QDir(QDir::tempPath()).filePath(m_name);
}

QByteArray ZQSingleInstance::encode(const QStringList& arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

// One element that is not a text refuses the whole message: ["a",1] gives none, not a list holding
// "a". An empty array is valid and gives an empty list, which callers must tell apart from none.
std::optional<QStringList> ZQSingleInstance::decode(const QByteArray& message) {
    if (message.size() > MaxMessageBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

// The connection and the closing each have their own wait of timeoutMs, so with the default of
// 2000 a call can take about four seconds. True means the message was sent to a program of this
// account; no reply is awaited.
bool ZQSingleInstance::sendToRunning(const QStringList& arguments, int timeoutMs) {
    if (m_name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The arguments may hold a token: only a program of this account gets them.
    const std::optional<uid_t> peer = m_peerAccount ? m_peerAccount(socket.socketDescriptor()) : std::nullopt;
    if (!peer || *peer != ::geteuid()) {
        qCWarning(lcInstance) << "the program's socket is answered by another account; nothing handed over";
        socket.abort();
        return false;
    }
    QByteArray message = encode(arguments);
    if (message.size() > MaxMessageBytes) {
        qCWarning(lcInstance) << "the arguments are too long to hand over; none are";
        // An empty array still decodes at the other end, so the running program hears of this
        // start, with no arguments.
        message = encode({});
    }
    socket.write(message);
    socket.flush();
    // Closing tells the receiver that the message is complete. With bytes still unsent the socket
    // stays in its closing state, hence the wait below.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool ZQSingleInstance::listen() {
    if (m_name.isEmpty()) {
        qCWarning(lcInstance) << "no private folder for the program's socket; later starts run on their own";
        return false;
    }
    // The server would put its socket in place of whatever has the name, so
    // the name is looked at first: only a socket that a run of this account
    // left behind when it ended, and that nobody answers, is taken over.
    struct stat status {};
    if (::lstat(QFile::encodeName(socketPath()).constData(), &status) == 0) {
        if (!isStaleOwnSocket()) {
            qCWarning(lcInstance) << "the program's socket is taken; later starts run on their own";
            return false;
        }
        QLocalServer::removeServer(m_name);
    }
    if (m_server.listen(m_name))
        return true;
    qCWarning(lcInstance) << "cannot take the program's socket:" << m_server.errorString();
    return false;
}

// A stale socket passes three tests: the name itself is a socket and not a link to one, this
// account owns it, and a connection to it does not succeed within 500 ms. A name that has vanished
// meanwhile counts as not stale.
bool ZQSingleInstance::isStaleOwnSocket() const {
    struct stat status {};
    if (::lstat(QFile::encodeName(socketPath()).constData(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    return true;
}

void ZQSingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Both handlers below share this buffer, and it lives as long as their connections do.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > MaxMessageBytes) {
                qCWarning(lcInstance) << "a later start handed over too much; ignored";
                buffer->clear();
                // Set before abort(), which can emit disconnected at once: that handler would
                // otherwise decode the cleared buffer and report the same message a second time.
                socket->setProperty("zqRefused", true);
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Takes whatever is still unread when the peer closes, so the tail of a message is not
            // lost.
            buffer->append(socket->readAll());
            if (!socket->property("zqRefused").toBool()) {
                if (const std::optional<QStringList> arguments = decode(*buffer))
                    Q_EMIT argumentsReceived(*arguments);
                else
                    qCWarning(lcInstance) << "a later start handed over something unreadable; ignored";
            }
            finish(socket);
        });
        // A peer that never finishes holds nothing for long.
        m_timers.start(socket, ReadTimeoutMs, false, [socket] {
            qCWarning(lcInstance) << "a later start did not finish handing over; dropped";
            socket->setProperty("zqRefused", true);
            socket->abort();
        });
    }
}

// Runs inside the socket's own disconnected signal, so the socket may only be deleted later.
// Cutting its connections first keeps its handlers from running again until then.
void ZQSingleInstance::finish(QLocalSocket* socket) {
    socket->disconnect(this);
    socket->deleteLater();
}
