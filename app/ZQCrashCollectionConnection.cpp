/*
 * Sends one request line, the cache folder, over a local socket and hands one answer line to the
 * caller's reply. crashCollectionWith sets the request and the deadline; after that the socket's
 * signals drive the work: connected writes, readyRead reads, and errorOccurred either arranges
 * another try or gives up. The outcomes of an exchange meet in finish, which stops both timers and
 * posts the reply. A held m_reply marks an exchange as running, and an empty answer stands for a
 * failure as well as for nothing to send.
 */
#include "ZQCrashCollectionConnection.h"

#include "ZQBuildDefaults.h"
#include "platform/threading/ZQMainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcCrashConnection, "tandeo.crash.connection")

namespace {
constexpr int RetryMs = 100;
constexpr qint64 MaxAnswerBytes = 8192;
} // namespace

QString ZQCrashCollectionConnection::defaultServerName() {
    // A name of its own in the user's private runtime folder, not in the
    // shared temporary folder where another user could take it first.
    const QString name = QStringLiteral(ZQ_APP_ID ".ZQCrashCollection");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the bare name is left, and Qt places the socket by its own platform
    // rule.
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

QString ZQCrashCollectionConnection::defaultHelperPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TandeoCrashCollection"));
}

ZQCrashCollectionConnection::ZQCrashCollectionConnection(QString serverName, QString helperPath,
                                                         int timeoutMs, QObject* parent,
                                                         ZQTimerSource& timers)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_helperPath(std::move(helperPath))
    , m_timeoutMs(timeoutMs)
    , m_retry(timers, this)
    , m_deadline(timers, this) {
    connect(&m_socket, &QLocalSocket::connected, this, [this] { m_socket.write(m_request); });
    connect(&m_socket, &QLocalSocket::readyRead, this, [this] {
        // A partial line stays in the socket's buffer until more bytes come. Only more than 8192
        // buffered bytes without a line end give up, with an empty answer.
        if (m_socket.canReadLine())
            finish(QString::fromUtf8(m_socket.readLine(MaxAnswerBytes)).trimmed());
        else if (m_socket.bytesAvailable() > MaxAnswerBytes)
            finish(QString());
    });
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        // No waiting reply means no running exchange, so a stray error must neither start the
        // helper nor arm the retry.
        if (!m_reply)
            return;
        const bool nobodyListens =
            error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
        if (!nobodyListens) {
            // The service closed without a whole answer line.
            if (error == QLocalSocket::PeerClosedError && m_socket.canReadLine())
                return;
            finish(QString());
            return;
        }
        // The flag is not reset, so one connection object starts the helper at most once, even
        // over several requests.
        if (!m_helperStarted) {
            m_helperStarted = true;
            // The helper outlives this program's output streams: it gets none of them.
            QProcess helper;
            helper.setProgram(m_helperPath);
            helper.setArguments({m_serverName});
            helper.setStandardInputFile(QProcess::nullDevice());
            helper.setStandardOutputFile(QProcess::nullDevice());
            helper.setStandardErrorFile(QProcess::nullDevice());
            if (!helper.startDetached()) {
                qCWarning(lcCrashConnection) << "cannot start the crash-collection helper" << m_helperPath;
                finish(QString());
                return;
            }
        }
        // Nothing counts these tries; m_deadline ends them. At the default 10000 ms and 100 ms
        // between tries, about 100 fit at most.
        m_retry.start(RetryMs, false, [this] { tryConnect(); });
    });
}

void ZQCrashCollectionConnection::crashCollectionWith(const QString& cacheFolder, Reply reply) {
    // A request still waiting is replaced without its reply being called.
    m_socket.abort();
    m_retry.stop();
    m_reply = std::move(reply);
    m_request = cacheFolder.toUtf8() + '\n';
    m_deadline.start(m_timeoutMs, false, [this] {
        qCWarning(lcCrashConnection) << "the crash-collection service did not answer in time";
        finish(QString());
    });
    tryConnect();
}

void ZQCrashCollectionConnection::tryConnect() {
    if (m_reply)
        m_socket.connectToServer(m_serverName);
}

// May be reached more than once for a request. The exchange below empties m_reply, so the reply is
// posted at most once.
void ZQCrashCollectionConnection::finish(const QString& answer) {
    m_retry.stop();
    m_deadline.stop();
    m_socket.abort();
    // Handed on from the event loop, so that the receiver may drop this connection.
    if (Reply reply = std::exchange(m_reply, nullptr))
        ZQMainThread::post(this, [reply = std::move(reply), answer] { reply(answer); });
}
