/*
 * Joins a QSslSocket to the protocol driver on one thread and moves bytes both ways. Input goes
 * through pumpInput into the driver's execute, and the resulting callbacks pass events to the
 * owner with deliver. Bytes the driver writes collect in m_outputBuffer and leave through
 * pumpOutput once the connection can carry them. The ready state stops input from Closing on,
 * while an orderly close lets queued output drain before pumpOutput drops the socket. open works
 * once, and the TLS configuration must be set before it.
 */
#include "ZQCloudWebSocketWorker.h"

#include "ZQCloudWebSocket.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QHostAddress>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebSocket, "tandeo.speech.websocket")

namespace {

namespace CloseCode = ZQCloudWebSocketCloseCode;
namespace ErrorCode = ZQCloudWebSocketErrorCode;

// Longest wait for an orderly close before closeWithCode's timer drops the socket.
constexpr int kCloseTimeoutMs = 30000;
// Most bytes taken from the socket in one pass; a backlog of 10000 needs at least three, such as
// 4096, 4096 and 1808.
constexpr qint64 kReadLength = 4096;

} // namespace

// Members initialize in declaration order, so m_request must be declared before m_driver, which
// takes the moved request, and before m_secure, which reads the scheme from the copy.
ZQCloudWebSocketWorker::ZQCloudWebSocketWorker(
    ZQCloudWebSocket* owner, ZQCloudWebSocketRequest request,
    std::shared_ptr<std::atomic<ZQCloudWebSocket::ReadyState>> readyState, ZQTimerSource& timers)
    : m_owner(owner)
    , m_timers(timers)
    , m_request(request)
    , m_driver(std::move(request), *this)
    , m_readyState(std::move(readyState))
    , m_secure(ZQCloudWebSocket::isSecureScheme(m_request.url.scheme())) {}

// Ends the connection without an event to the owner. The socket is also a child of this object, so
// it is deleted even if its deferred deletion never runs.
ZQCloudWebSocketWorker::~ZQCloudWebSocketWorker() {
    disconnectStreams();
}

void ZQCloudWebSocketWorker::setSslConfiguration(const QSslConfiguration& configuration) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_opened) {
        qCWarning(lcWebSocket)
            << "Invalid State: You cannot set stream properties on a ZQCloudWebSocket once it is "
               "opened.";
        return;
    }
    m_sslConfiguration = configuration;
}

void ZQCloudWebSocketWorker::open() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_opened || readyState() != ZQCloudWebSocket::Connecting) {
        qCWarning(lcWebSocket) << "Invalid State: You cannot open a ZQCloudWebSocket more than once.";
        return;
    }
    // Set before the host check, so a refused open also uses up the single attempt.
    m_opened = true;
    const QUrl& url = m_request.url;
    if (!m_secure && !ZQCloudWebSocket::isLoopbackHost(url.host())) {
        failWithError(ZQCloudWebSocketError::errorWithCode(ErrorCode::Unknown,
                                                           "Plain ws:// is only allowed to loopback hosts; "
                                                           "use wss://"));
        return;
    }

    m_socket = new QSslSocket(this);
    if (m_sslConfiguration)
        m_socket->setSslConfiguration(*m_sslConfiguration);
    // Must follow setSslConfiguration, which carries a verify mode of its own; in the other order
    // a caller's configuration could turn peer verification off.
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // With wss the TCP connection comes before the TLS handshake, so only encrypted may start the
    // traffic; a plain socket never emits encrypted and starts here.
    connect(m_socket, &QSslSocket::connected, this, [this] {
        if (!m_secure)
            openCompleted();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &ZQCloudWebSocketWorker::openCompleted);
    connect(m_socket, &QIODevice::readyRead, this, &ZQCloudWebSocketWorker::pumpInput);
    connect(m_socket, &QIODevice::bytesWritten, this, &ZQCloudWebSocketWorker::pumpOutput);
    // A pending close waits until encryptedBytesToWrite is zero, so pumpOutput has to run again as
    // encrypted bytes leave.
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &ZQCloudWebSocketWorker::pumpOutput);
    connect(m_socket, &QAbstractSocket::disconnected, this, &ZQCloudWebSocketWorker::streamEnd);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &ZQCloudWebSocketWorker::streamError);

    // The request is produced before there is a connection; it waits in m_outputBuffer until
    // openCompleted pumps it out.
    m_driver.start();
    const quint16 port = ZQCloudWebSocket::portForUrl(url);
    if (m_secure)
        m_socket->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);

    // The state stays Connecting until driverDidOpen, so the limit covers TCP, TLS and the
    // WebSocket handshake together. An interval of 2.5 gives 2500 ms.
    if (m_request.timeoutInterval > 0) {
        m_timers.start(this, int(m_request.timeoutInterval * 1000), false, [this] {
            if (readyState() == ZQCloudWebSocket::Connecting)
                failWithError(ZQCloudWebSocketError::errorWithCode(ErrorCode::TimedOut, "Timed out."));
        });
    }
}

void ZQCloudWebSocketWorker::ping(const QByteArray& data, std::function<void(const QByteArray&)> handler) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (handler)
        m_pingHandlers.push_back(std::move(handler));
    m_driver.sendPing(data);
}

void ZQCloudWebSocketWorker::setInputPaused(bool paused) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_inputPaused = paused;
    // readyRead is not emitted again for bytes that have already arrived, so resuming has to read
    // them itself.
    if (!paused)
        pumpInput();
}

// While paused, outgoing bytes pile up in m_outputBuffer, and an orderly close cannot finish until
// output resumes or its timer fires.
void ZQCloudWebSocketWorker::setOutputPaused(bool paused) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_outputPaused = paused;
    if (!paused)
        pumpOutput();
}

// Empty unless connected. IPv6 addresses get brackets to keep the port apart: ::1 with port 443
// gives [::1]:443.
QString ZQCloudWebSocketWorker::remoteHost() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return {};
    const QHostAddress address = m_socket->peerAddress();
    const QString text = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address.toString() + ']'
                                                                             : address.toString();
    return text + ':' + QString::number(m_socket->peerPort());
}

void ZQCloudWebSocketWorker::send(const ZQCloudWebSocketMessage& message) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (const QString* text = std::get_if<QString>(&message))
        m_driver.sendText(*text);
    else
        m_driver.sendBinary(std::get<QByteArray>(message));
}

// Starts an orderly close, and does nothing if one has begun or the socket is closed. The
// comparisons rely on the ready states being ordered from Connecting to Closed.
void ZQCloudWebSocketWorker::closeWithCode(qint64 code, const QString& reason, bool recordCode) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    const ZQCloudWebSocket::ReadyState state = readyState();
    if (state > ZQCloudWebSocket::Open)
        return;
    setReadyState(ZQCloudWebSocket::Closing);
    // Before Open the handshake is unfinished, so no close frame is sent and the code is not
    // recorded.
    if (state == ZQCloudWebSocket::Open) {
        if (recordCode) {
            m_closeCode = code;
            m_closeReason = reason;
        }
        m_driver.sendCloseCode(code, reason);
    }
    // Must come after sendCloseCode: driverWrite drops everything once this is set, the close
    // frame included. The pump that follows then sees the flag and can finish the close.
    m_closeWhenFinishedOutput = true;
    pumpOutput();
    m_timers.start(this, kCloseTimeoutMs, false, [this] {
        if (readyState() < ZQCloudWebSocket::Closed)
            disconnectStreams();
    });
}

// Protocol and size errors end with a close frame that tells the peer the code; all other errors
// are reported to the owner as a failure and end the connection without one.
void ZQCloudWebSocketWorker::failWithError(const ZQCloudWebSocketError& error) {
    if (error.isOwnDomain() &&
        (error.code == CloseCode::ProtocolError || error.code == CloseCode::MessageTooBig)) {
        // Through the main thread first, so that delegate calls already queued
        // arrive before the close.
        ZQCloudWebSocket* owner = m_owner;
        ZQMainThread::post(owner, [owner, error] {
            owner->m_thread.post([worker = owner->m_worker, error] {
                // Recorded here as well, because closeWithCode stores the code only when the state
                // is Open.
                worker->m_closeCode = error.code;
                worker->m_closeReason = error.description;
                worker->closeWithCode(error.code, error.description);
            });
        });
        return;
    }
    if (readyState() == ZQCloudWebSocket::Closed)
        return;
    // Keeps pumpOutput from adding a close event and streamEnd from reporting a second failure.
    m_failed = true;
    setReadyState(ZQCloudWebSocket::Closed);
    m_owner->deliver([error](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
        delegate.webSocketDidFailWithError(webSocket, error);
    });
    disconnectGracefully();
}

// On a live connection the queued bytes still go out and pumpOutput drops the socket afterwards;
// without one nothing can be flushed, so it is dropped at once.
void ZQCloudWebSocketWorker::disconnectGracefully() {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        disconnectStreams();
        return;
    }
    m_closeWhenFinishedOutput = true;
    pumpOutput();
}

void ZQCloudWebSocketWorker::disconnectStreams() {
    if (!m_socket)
        return;
    QSslSocket* socket = m_socket;
    // Cleared before the socket is closed, and its signals are cut next, so that disconnected
    // cannot lead back into streamEnd.
    m_socket = nullptr;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else
        socket->abort();
    // Deferred because this may run inside a slot called by the socket's own signal.
    socket->deleteLater();
}

// The separate domain makes failWithError treat these as connection failures, even if a number
// equals a close code.
ZQCloudWebSocketError ZQCloudWebSocketWorker::socketError() const {
    ZQCloudWebSocketError error;
    error.domain = QStringLiteral("QAbstractSocketErrorDomain");
    error.code = m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
    error.description = m_socket ? m_socket->errorString() : QString();
    return error;
}

void ZQCloudWebSocketWorker::openCompleted() {
    // Frames are whole messages already; holding small ones back for the
    // peer's acknowledgement only delays them.
    if (m_socket)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Sends the waiting handshake request and reads what has arrived. If a close was asked for
    // while connecting, only the output is pumped, which then ends the connection.
    if (readyState() <= ZQCloudWebSocket::Open) {
        pumpOutput();
        pumpInput();
    } else if (m_closeWhenFinishedOutput) {
        pumpOutput();
    }
}

void ZQCloudWebSocketWorker::streamError(QAbstractSocket::SocketError error) {
    // The peer closing the connection is the stream's end, handled there.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    // Taken before failWithError, which may clear m_socket and with it the source of the code and
    // text.
    const ZQCloudWebSocketError failure = socketError();
    m_inputBuffer.reset();
    failWithError(failure);
}

void ZQCloudWebSocketWorker::streamEnd() {
    // Bytes that came before the end are decoded first, since pumpInput does nothing once the
    // state is Closed.
    pumpInput();
    setReadyState(ZQCloudWebSocket::Closed);
    // The end is expected after a finished close, and after a failure the owner already knows.
    if (m_sentClose || m_failed)
        return;
    m_failed = true;
    disconnectStreams();
    m_owner->deliver([](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
        delegate.webSocketDidFailWithError(
            webSocket,
            ZQCloudWebSocketError::errorWithCode(ErrorCode::StreamFailed, "Input stream end encountered"));
    });
}

// Reads until the socket is empty or the state leaves Open. Driver callbacks can call this again
// from inside execute; the guard turns those calls away, so bytes are not decoded out of order.
void ZQCloudWebSocketWorker::pumpInput() {
    if (readyState() > ZQCloudWebSocket::Open || m_pumpingInput || m_inputPaused || !m_socket)
        return;
    m_pumpingInput = true;
    char piece[kReadLength];
    while (m_socket && readyState() <= ZQCloudWebSocket::Open && m_socket->bytesAvailable() > 0) {
        const qint64 count = m_socket->read(piece, kReadLength);
        if (count < 0) {
            failWithError(socketError());
            break;
        }
        if (count == 0)
            break;
        // Bytes left from earlier reads must be decoded first, so a new piece goes behind them.
        // With nothing left over, the piece is decoded in place and only its rest is copied: 4096
        // read and 4000 used keeps 96.
        if (m_inputBuffer.hasBytesAvailable()) {
            m_inputBuffer.appendBytes(piece, count);
        } else {
            const qint64 used = m_driver.execute(piece, count);
            if (used < count)
                m_inputBuffer.appendBytes(piece + used, count - used);
        }
        while (m_inputBuffer.hasBytesAvailable()) {
            const qint64 used = m_driver.execute(m_inputBuffer.bytes(), m_inputBuffer.bytesAvailable());
            // Nothing consumed means the rest needs more bytes, so it stays buffered for the next
            // read.
            if (used == 0)
                break;
            m_inputBuffer.setOffset(m_inputBuffer.offset() + used);
        }
        m_inputBuffer.compact();
    }
    // An incomplete frame in the buffer holds this event back; a call that read nothing can still
    // report it.
    if (readyState() == ZQCloudWebSocket::Open && m_socket && m_socket->bytesAvailable() == 0 &&
        !m_inputBuffer.hasBytesAvailable()) {
        m_owner->deliver([](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
            delegate.webSocketDidFlushInput(webSocket);
        });
    }
    m_pumpingInput = false;
}

// For wss a TCP connection is not enough: bytes stay in m_outputBuffer until encryption is up.
bool ZQCloudWebSocketWorker::streamHasSpace() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           (!m_secure || m_socket->isEncrypted());
}

// Checks both layers, the bytes still to be encrypted and the encrypted ones still to be sent; the
// first alone could let a close cut off the last frame.
bool ZQCloudWebSocketWorker::streamFlushed() const {
    return m_socket && m_socket->bytesToWrite() == 0 && m_socket->encryptedBytesToWrite() == 0;
}

// Writes what the socket accepts, then finishes a pending close if everything is out. The socket's
// written signals call it again, so a close that must wait is retried.
void ZQCloudWebSocketWorker::pumpOutput() {
    if (m_pumpingOutput || m_outputPaused)
        return;
    m_pumpingOutput = true;
    if (streamHasSpace() && m_outputBuffer.hasBytesAvailable()) {
        const qint64 written = m_socket->write(m_outputBuffer.bytes(), m_outputBuffer.bytesAvailable());
        if (written < 0) {
            m_failed = true;
            setReadyState(ZQCloudWebSocket::Closed);
            disconnectStreams();
            m_owner->deliver([](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
                delegate.webSocketDidFailWithError(
                    webSocket, ZQCloudWebSocketError::errorWithCode(ErrorCode::StreamFailed,
                                                                    "Failed to write to output stream"));
            });
            m_pumpingOutput = false;
            return;
        }
        m_outputBuffer.setOffset(m_outputBuffer.offset() + written);
    }
    // m_sentClose lets this happen once. It waits for the socket's own buffers too, not just
    // m_outputBuffer.
    if (m_closeWhenFinishedOutput && !m_outputBuffer.hasBytesAvailable() && !m_sentClose &&
        streamHasSpace() && streamFlushed()) {
        m_sentClose = true;
        disconnectStreams();
        // After a failure the owner has had its final event, so no close event follows.
        if (!m_failed) {
            m_owner->deliver([code = m_closeCode, reason = m_closeReason](ZQCloudWebSocketDelegate& delegate,
                                                                          ZQCloudWebSocket& webSocket) {
                delegate.webSocketDidCloseWithCode(webSocket, code, reason, true);
            });
        }
    }
    m_outputBuffer.compact();
    // Means that m_outputBuffer is empty; the socket may still hold bytes, as streamFlushed is not
    // asked here.
    if (readyState() == ZQCloudWebSocket::Open && streamHasSpace() && !m_outputBuffer.hasBytesAvailable()) {
        m_owner->deliver([](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
            delegate.webSocketDidFlushOutput(webSocket);
        });
    }
    m_pumpingOutput = false;
}

void ZQCloudWebSocketWorker::driverWrite(ZQCloudWebSocketDriver&, const QByteArray& bytes) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Nothing may follow the close frame, so later messages, pings and pongs are dropped.
    if (m_closeWhenFinishedOutput)
        return;
    m_outputBuffer.appendData(bytes);
    pumpOutput();
}

void ZQCloudWebSocketWorker::driverDidOpen(ZQCloudWebSocketDriver&) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (readyState() != ZQCloudWebSocket::Connecting) {
        qCWarning(lcWebSocket) << "Invalid State: Ready state must be connecting to become open";
        return;
    }
    setReadyState(ZQCloudWebSocket::Open);
    m_owner->deliver([](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
        delegate.webSocketDidOpen(webSocket);
    });
    // When the response was decoded inside pumpInput, the guard makes this call return and the
    // outer loop reads on.
    pumpInput();
    pumpOutput();
}

void ZQCloudWebSocketWorker::driverDidReceiveMessage(ZQCloudWebSocketDriver&,
                                                     const ZQCloudWebSocketMessage& message) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Captured by value, so the event does not depend on the driver's reference staying valid.
    m_owner->deliver([message](ZQCloudWebSocketDelegate& delegate, ZQCloudWebSocket& webSocket) {
        delegate.webSocketDidReceiveMessage(webSocket, message);
    });
}

void ZQCloudWebSocketWorker::driverDidReceivePing(ZQCloudWebSocketDriver&, const QByteArray& payload) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Answered here with the same payload; the owner gets no event.
    m_driver.sendPong(payload);
}

void ZQCloudWebSocketWorker::driverDidReceivePong(ZQCloudWebSocketDriver&, const QByteArray& payload) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // A pong with no waiting handler is ignored. Otherwise the oldest handler takes it, matched by
    // order and not by payload.
    if (m_pingHandlers.empty())
        return;
    auto handler = std::move(m_pingHandlers.front());
    m_pingHandlers.pop_front();
    m_owner->deliverCall([handler = std::move(handler), payload] { handler(payload); });
}

void ZQCloudWebSocketWorker::driverDidFailWithError(ZQCloudWebSocketDriver&,
                                                    const ZQCloudWebSocketError& error) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    failWithError(error);
}

void ZQCloudWebSocketWorker::driverDidCloseWithCode(ZQCloudWebSocketDriver&, qint64 code,
                                                    const QString& reason) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The close event reports the peer's own code and reason; the answering
    // close frame carries Normal.
    m_closeCode = code;
    m_closeReason = reason;
    // Passing false keeps closeWithCode from overwriting the peer's code with Normal.
    if (readyState() == ZQCloudWebSocket::Open)
        closeWithCode(CloseCode::Normal, QString(), false);
    // Needed for the other states, in which closeWithCode was not called; if it was, the flag is
    // already set.
    m_closeWhenFinishedOutput = true;
    pumpOutput();
}
