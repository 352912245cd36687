/*
 * Carries JSON requests to a Janus server and sorts what comes back, over one WebSocket or over
 * HTTP posts with a long poll for events. Opening sends a create request; its answer gives the
 * session id that the keep-alive, the poll and later requests build on. Both ways in lead to
 * dispatch(), which matches a message to a waiting callback by its transaction or emits it as
 * event(). m_broken marks a dead session: fail() sets it and reports once, after which sends and
 * late replies are ignored. close() detaches the object from its owner and lets it delete itself
 * later.
 */
#include "ZQJanusClient.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcJanus, "tandeo.rtc.janus")

namespace {

// Janus ends a session after 60 s without a request.
constexpr int kKeepAliveMs = 25000;
// A long poll answers after 30 s at most when nothing happens.
constexpr int kPollTimeoutMs = 45000;
constexpr int kRequestTimeoutMs = 15000;
// How long a closing session waits for the server to confirm its end.
constexpr int kCloseWaitMs = 3000;

// A missing or non-numeric id comes out as 0, which open() refuses together with negative ones.
qint64 idOf(const QJsonValue& value) {
    // Janus ids exceed 32 bits and go beyond what a double holds exactly.
    return value.toInteger();
}

// What went wrong with a request: its status and its path. Qt's own text
// names the whole address, whose query carries the token of a long poll.
QString failureOf(const QNetworkReply* reply) {
    const QString path = reply->url().path();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0)
        return QStringLiteral("HTTP %1 at %2").arg(status).arg(path);
    const char* error = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    return QStringLiteral("%1 at %2").arg(QLatin1String(error ? error : "NetworkError"), path);
}

} // namespace

ZQJanusClient::ZQJanusClient(const QUrl& server, const QString& token, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_server(server)
    , m_token(token)
    , m_webSocket(server.scheme() == QLatin1String("ws") || server.scheme() == QLatin1String("wss"))
    , m_timers(timers)
    , m_keepAlive(timers, this) {}

ZQJanusClient::~ZQJanusClient() {
    // Set first: abort() below emits finished() at once, and its handler must return instead of
    // failing or polling again. Since send() refuses once this is set, the destroy message is
    // written to the socket directly.
    m_broken = true;
    if (m_session != 0 && m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{"janus", "destroy"}, {"session_id", m_session}, {"transaction", "bye"}})
                .toJson(QJsonDocument::Compact)));
    if (m_poll)
        m_poll->abort();
}

// With the server path "/janus/", session 5 and handle 7 this gives "/janus/5/7"; before a session
// exists it is "/janus", where the create request goes.
QUrl ZQJanusClient::sessionUrl(qint64 handle) const {
    QUrl url = m_server;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    if (m_session != 0)
        path += u'/' + QString::number(m_session);
    if (handle != 0)
        path += u'/' + QString::number(handle);
    url.setPath(path);
    return url;
}

void ZQJanusClient::open() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    const QJsonObject create{{"janus", "create"}};
    const auto created = [this](const QJsonObject& answer) {
        const qint64 session = idOf(answer.value("data").toObject().value("id"));
        if (answer.value("janus").toString() != QLatin1String("success") || session <= 0) {
            fail(QStringLiteral("the server did not open a session: %1")
                     .arg(answer.value("error").toObject().value("reason").toString()));
            return;
        }
        // Set before the rest: poll() gives up while the session is 0, and requests sent from
        // ready() need the id.
        m_session = session;
        // Two keep-alives, at 25 s and 50 s, fall within the server's 60 s.
        m_keepAlive.start(kKeepAliveMs, true, [this] { send(0, {{"janus", "keepalive"}}); });
        // Over HTTP the answers of plugins come through the poll, so it runs before ready() lets
        // anyone send.
        if (!m_webSocket)
            poll();
        emit ready();
    };
    if (!m_webSocket) {
        m_network = new QNetworkAccessManager(this);
        send(0, create, created);
        return;
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(quint64(MaxMessageBytes));
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { received(text.toUtf8()); });
    connect(m_socket, &QWebSocket::disconnected, this,
            [this] { fail(QStringLiteral("the connection to the server closed")); });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { fail(m_socket->errorString()); });
    connect(m_socket, &QWebSocket::connected, this, [this, create, created] { send(0, create, created); });
    QNetworkRequest request(m_server);
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    request.setTransferTimeout(kRequestTimeoutMs);
    m_socket->open(request);
}

// May be called from one of this object's own signals or callbacks, since the deletion waits for
// the event loop. Without a parent the object outlives its owner until the server confirms or the
// wait ends.
void ZQJanusClient::close() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    disconnect(this, nullptr, nullptr, nullptr);
    setParent(nullptr);
    m_keepAlive.stop();
    // Their callers may be gone by the time the answers come.
    m_pending.clear();
    if (m_broken || m_session == 0) {
        deleteLater();
        return;
    }
    // The clearing above must come before this send, whose own callback goes into m_pending. If
    // the connection fails in the meantime, fail() drops that callback and the timer does the
    // deleting; both firing is harmless, as deleteLater() may be called twice.
    m_timers.start(this, kCloseWaitMs, false, [this] { deleteLater(); });
    send(0, {{"janus", "destroy"}}, [this](const QJsonObject&) { deleteLater(); });
}

// On a broken session the request is dropped and done is not called; callers learn of the end from
// broken(). Over the WebSocket, session and handle travel in the body, over HTTP in the path.
void ZQJanusClient::send(qint64 handle, QJsonObject body, Done done) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_broken)
        return;
    const QString transaction = QString::number(m_nextTransaction++);
    body.insert("transaction", transaction);
    if (!m_token.isEmpty())
        body.insert("token", m_token);
    if (m_webSocket) {
        if (m_session != 0)
            body.insert("session_id", m_session);
        if (handle != 0)
            body.insert("handle_id", handle);
        if (done)
            m_pending.insert(transaction, std::move(done));
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
        return;
    }
    if (done)
        m_pending.insert(transaction, std::move(done));
    // A plugin request is answered here with a mere "ack", which dispatch() skips, so its callback
    // stays in m_pending until the real answer arrives by the poll.
    post(sessionUrl(handle), body, [this](const QJsonObject& answer) { dispatch(answer); });
}

void ZQJanusClient::post(const QUrl& url, const QJsonObject& body,
                         std::function<void(const QJsonObject&)> answer) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer = std::move(answer)] {
        reply->deleteLater();
        if (m_broken)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            fail(QStringLiteral("request failed: %1").arg(failureOf(reply)));
            return;
        }
        // One byte past the limit is enough to tell: 1048577 bytes read means too large, and the
        // rest stays unread.
        const QByteArray data = reply->read(MaxMessageBytes + 1);
        if (data.size() > MaxMessageBytes) {
            fail(QStringLiteral("the server's answer is too large"));
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (!document.isObject()) {
            fail(QStringLiteral("the server's answer is no Janus message"));
            return;
        }
        answer(document.object());
    });
}

void ZQJanusClient::poll() {
    // This also ends the loop when the message just received broke the session.
    if (m_broken || m_session == 0)
        return;
    // maxev lets the server return up to ten events at once, as an array, which received() takes
    // apart; rid changes with the clock, so that a cached answer does not stand in for a new one.
    QUrl url = sessionUrl();
    // Spelt out, since QUrlQuery leaves a '+' as it is, which the server
    // reads as a space: signed tokens hold base64.
    QString query = QStringLiteral("maxev=10&rid=%1").arg(QDateTime::currentMSecsSinceEpoch());
    if (!m_token.isEmpty())
        query += QStringLiteral("&token=") + QString::fromLatin1(QUrl::toPercentEncoding(m_token));
    url.setQuery(query);
    QNetworkRequest request(url);
    // Longer than the server's own 30 s, so a quiet poll ends with its keepalive message and not
    // as a failure.
    request.setTransferTimeout(kPollTimeoutMs);
    m_poll = m_network->get(request);
    connect(m_poll, &QNetworkReply::finished, this, [this, reply = m_poll.data()] {
        reply->deleteLater();
        if (m_broken)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            fail(QStringLiteral("the event poll failed: %1").arg(failureOf(reply)));
            return;
        }
        received(reply->read(MaxMessageBytes + 1));
        poll();
    });
}

void ZQJanusClient::received(const QByteArray& data) {
    if (data.size() > MaxMessageBytes) {
        fail(QStringLiteral("a message of the server is too large"));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (document.isArray()) {
        const QJsonArray messages = document.array();
        // If one message breaks the session, dispatch() ignores the rest of the batch.
        for (const QJsonValue& message : messages) {
            if (message.isObject())
                dispatch(message.toObject());
        }
    } else if (document.isObject()) {
        dispatch(document.object());
    } else {
        fail(QStringLiteral("the server sent something that is no Janus message"));
    }
}

void ZQJanusClient::dispatch(const QJsonObject& message) {
    if (m_broken)
        return;
    const QString kind = message.value("janus").toString();
    if (kind.isEmpty()) {
        fail(QStringLiteral("the server sent something that is no Janus message"));
        return;
    }
    if (kind == QLatin1String("ack") || kind == QLatin1String("keepalive"))
        return;
    if (kind == QLatin1String("timeout")) {
        fail(QStringLiteral("the server ended the session"));
        return;
    }
    const QString transaction = message.value("transaction").toString();
    const auto pending = m_pending.find(transaction);
    if (!transaction.isEmpty() && pending != m_pending.end()) {
        // Taken out before the call: the callback may send requests or close the client, and
        // either changes m_pending under the iterator.
        const Done done = std::move(*pending);
        m_pending.erase(pending);
        done(message);
        return;
    }
    if (kind == QLatin1String("success") || kind == QLatin1String("error")) {
        if (kind == QLatin1String("error"))
            qCWarning(lcJanus).noquote()
                << "Janus refused a request:" << message.value("error").toObject().value("reason").toString();
        return;
    }
    emit event(message);
}

// m_broken goes first so that the abort, which finishes the poll at once, does not come back here.
// The waiting callbacks are dropped uncalled, and broken() is emitted last, when a slot can
// already close() the client.
void ZQJanusClient::fail(const QString& why) {
    if (m_broken)
        return;
    m_broken = true;
    m_keepAlive.stop();
    m_pending.clear();
    if (m_poll)
        m_poll->abort();
    emit broken(why);
}
