/*
 * Keeps one WebSocket for the client and turns its events into delegate calls. `connect` builds
 * the URL, drops the previous socket and opens a new one whose events arrive through
 * `SocketEvents`, which passes on only those of the current socket. From there a failure becomes a
 * speech error, a binary message a parsed result and a close a message text, and `tellDelegate`
 * delivers them if the delegate still exists. A failure or a close leaves the socket in place
 * until the next `connect` or the destructor drops it.
 */
#include "ZQCloudSpeechClient.h"

#include "platform/threading/ZQMainThread.h"
#include "speech/packages/ZQCloudFlatBuffers.h"

#include <QAbstractSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSpeechClient, "tandeo.speech.client")

class ZQCloudSpeechClient::SocketEvents : public ZQCloudWebSocketDelegate {
public:
    explicit SocketEvents(ZQCloudSpeechClient& client)
        : m_client(client) {}

    // The sender is compared with the current socket, here and in the other three events, so that
    // a late event of a replaced socket is not taken for one of its successor. While a socket is
    // being dropped `m_webSocket` is null and nothing matches.
    void webSocketDidOpen(ZQCloudWebSocket& webSocket) override {
        if (&webSocket == m_client.m_webSocket.get())
            m_client.webSocketDidOpen();
    }
    void webSocketDidFailWithError(ZQCloudWebSocket& webSocket, const ZQCloudWebSocketError& error) override {
        if (&webSocket == m_client.m_webSocket.get())
            m_client.webSocketDidFailWithError(error);
    }
    void webSocketDidReceiveMessage(ZQCloudWebSocket& webSocket,
                                    const ZQCloudWebSocketMessage& message) override {
        if (&webSocket == m_client.m_webSocket.get())
            m_client.webSocketDidReceiveMessage(message);
    }
    void webSocketDidCloseWithCode(ZQCloudWebSocket& webSocket, qint64 code, const QString& reason,
                                   bool wasClean) override {
        if (&webSocket == m_client.m_webSocket.get())
            m_client.webSocketDidCloseWithCode(code, reason, wasClean);
    }

private:
    // The client owns this object, so it outlives every call.
    ZQCloudSpeechClient& m_client;
};

std::unique_ptr<ZQCloudSpeechClient> ZQCloudSpeechClient::clientWithURLString(const QString& urlString) {
    return std::make_unique<ZQCloudSpeechClient>(urlString);
}

// Only stores the address; no socket exists until `connect`. The events object gets a reference to
// a client still under construction, which it merely keeps.
ZQCloudSpeechClient::ZQCloudSpeechClient(const QString& urlString)
    : m_wsUrl(urlString)
    , m_socketEvents(std::make_shared<SocketEvents>(*this)) {}

ZQCloudSpeechClient::~ZQCloudSpeechClient() {
    dropWebSocket();
}

void ZQCloudSpeechClient::dropWebSocket() {
    if (!m_webSocket)
        return;
    // Deleted later: the client may go away inside one of the socket's own
    // delegate calls, and the close frame still has to leave.
    ZQCloudWebSocket* webSocket = m_webSocket.release();
    // The delegate is taken off before the close, so dropping a socket is silent:
    // `clientDidDisconnected` is not called for it, unlike after `disconnect`.
    webSocket->setDelegate({});
    webSocket->close();
    webSocket->deleteLater();
}

// The locked pointer keeps the delegate alive for the length of the call, even if its owner lets
// go of it meanwhile. The delegate may destroy the client in that call, so callers make this their
// last step and touch no member afterwards.
template <class Call> void ZQCloudSpeechClient::tellDelegate(Call call) {
    if (const std::shared_ptr<ZQCloudSpeechClientDelegate> delegate = m_delegate.lock())
        call(*delegate);
}

void ZQCloudSpeechClient::connect() {
    // An open socket is reported inside this call, before `connect` returns, and is kept even if
    // `setWsUrl` has changed the address since. The new address counts once a new socket is made.
    if (m_webSocket && m_webSocket->readyState() == ZQCloudWebSocket::Open) {
        tellDelegate([this](ZQCloudSpeechClientDelegate& delegate) { delegate.clientDidConnected(*this); });
        return;
    }
    // The attempt under way will report its own result through the socket's events.
    if (m_webSocket && m_webSocket->readyState() == ZQCloudWebSocket::Connecting)
        return;

    const QUrl url = streamingUrl(m_wsUrl);
    if (url.isEmpty()) {
        // Reported like a socket failure: later, on the main thread.
        dropWebSocket();
        const ZQCloudSpeechError error = ZQCloudSpeechError::errorWithCode(
            ZQCloudSpeechErrorNetException,
            QStringLiteral("Websocket error with code:%1 reason:%2")
                .arg(ZQCloudWebSocketErrorCode::Unknown)
                .arg(
                    QStringLiteral("the base address \"%1\" is no http, https, ws or wss URL").arg(m_wsUrl)));
        qCWarning(lcSpeechClient).noquote() << error.message;
        // Posted with `m_context`, a member, as its context, so the report is dropped with the
        // client and the plain `this` is not used after it. The error is captured by value because
        // this function has returned by then.
        ZQMainThread::post(&m_context, [this, error] {
            tellDelegate([this, &error](ZQCloudSpeechClientDelegate& delegate) {
                delegate.clientDidFailWithError(*this, error);
            });
        });
        return;
    }
    ZQCloudWebSocketRequest request;
    request.url = url;
    request.timeoutInterval = m_timeoutInterval;
    // A socket that is closing or closed is not reopened but replaced. The delegate is set before
    // `open`, so that no event of the new socket can be missed.
    dropWebSocket();
    m_webSocket = ZQCloudWebSocket::clientSocketWithRequest(request);
    m_webSocket->setDelegate(m_socketEvents);
    m_webSocket->open();
}

void ZQCloudSpeechClient::sendData(const QByteArray& data) {
    if (m_webSocket)
        m_webSocket->send(data);
}

// The socket keeps its delegate, so its close event still arrives and is reported as
// `clientDidDisconnected`. The next `connect` finds the socket no longer open and replaces it.
void ZQCloudSpeechClient::disconnect() {
    if (m_webSocket)
        m_webSocket->close();
}

// False while a socket is still connecting or already closing.
bool ZQCloudSpeechClient::isConnected() const {
    return m_webSocket && m_webSocket->readyState() == ZQCloudWebSocket::Open;
}

QUrl ZQCloudSpeechClient::streamingUrl(const QString& base) {
    const QUrl url(base + QLatin1String(StreamingPath), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool known = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                       scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
    if (!url.isValid() || !known || url.host().isEmpty())
        return {};
    return url;
}

// The domain is checked along with the code because the same number can mean something else in
// another domain. A time-out reported under a foreign domain therefore falls through to the
// general error, which carries the code and description in its text.
ZQCloudSpeechError ZQCloudSpeechClient::errorForSocketError(const ZQCloudWebSocketError& error) {
    if (error.isOwnDomain() && error.code == ZQCloudWebSocketErrorCode::TimedOut)
        return ZQCloudSpeechError::errorWithCode(ZQCloudSpeechErrorNetworkTimeout,
                                                 QStringLiteral("Websocket timeout"));
    if (error.domain == QLatin1String("QAbstractSocketErrorDomain") &&
        error.code == QAbstractSocket::NetworkError)
        return ZQCloudSpeechError::errorWithCode(ZQCloudSpeechErrorNoNetwork,
                                                 QStringLiteral("Websocket 50 error"));
    return ZQCloudSpeechError::errorWithCode(
        ZQCloudSpeechErrorNetException,
        QStringLiteral("Websocket error with code:%1 reason:%2").arg(error.code).arg(error.description));
}

void ZQCloudSpeechClient::webSocketDidOpen() {
    tellDelegate([this](ZQCloudSpeechClientDelegate& delegate) { delegate.clientDidConnected(*this); });
}

// The log gets the socket's own domain, code and description, since the speech error does not keep
// the domain.
void ZQCloudSpeechClient::webSocketDidFailWithError(const ZQCloudWebSocketError& error) {
    qCWarning(lcSpeechClient).noquote()
        << QStringLiteral("The websocket handshake/connection failed with an error: %1 %2 %3")
               .arg(error.domain)
               .arg(error.code)
               .arg(error.description);
    const ZQCloudSpeechError speechError = errorForSocketError(error);
    tellDelegate([this, &speechError](ZQCloudSpeechClientDelegate& delegate) {
        delegate.clientDidFailWithError(*this, speechError);
    });
}

void ZQCloudSpeechClient::webSocketDidReceiveMessage(const ZQCloudWebSocketMessage& message) {
    // A text message is reported as an invalid result with the text in it, but the connection
    // stays open and later binary messages are still read.
    if (const QString* text = std::get_if<QString>(&message)) {
        const ZQCloudSpeechError error = ZQCloudSpeechError::errorWithCode(
            ZQCloudSpeechErrorInvalidResult,
            QStringLiteral("Websocket receive data is not NSData: %1").arg(*text));
        tellDelegate([this, &error](ZQCloudSpeechClientDelegate& delegate) {
            delegate.clientDidFailWithError(*this, error);
        });
        return;
    }
    // `std::get` throws if the message holds anything but bytes, so it depends on the text case
    // having returned above. A package that cannot be read is passed on as an empty result, not as
    // an error.
    const std::optional<QVariantMap> result = ZQCloudFlatBuffers::parseData(std::get<QByteArray>(message));
    tellDelegate([this, &result](ZQCloudSpeechClientDelegate& delegate) {
        delegate.clientDidReceiveResult(*this, result);
    });
}

// An unclean close is also reported as a disconnect and not as an error; `wasClean` goes only to
// the log, while the delegate gets the code and reason as text.
void ZQCloudSpeechClient::webSocketDidCloseWithCode(qint64 code, const QString& reason, bool wasClean) {
    // Reason and flag are filled in by one `arg` call, so a "%3" inside the peer's reason is not
    // taken for the placeholder of the flag.
    qCInfo(lcSpeechClient).noquote() << QStringLiteral(
                                            "The websocket closed with code: %1, reason: %2, wasClean: %3")
                                            .arg(code)
                                            .arg(reason,
                                                 wasClean ? QStringLiteral("YES") : QStringLiteral("NO"));
    const QString message = QStringLiteral("Socket关闭 code:%1 reason:%2").arg(code).arg(reason);
    tellDelegate([this, &message](ZQCloudSpeechClientDelegate& delegate) {
        delegate.clientDidDisconnected(*this, message);
    });
}
