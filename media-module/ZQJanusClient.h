#pragma once

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// One session with a Janus server over its HTTP API (long-polled events) or
// its WebSocket API. Every request carries a transaction; its answer (after
// an "ack", for plugin messages) goes to the request's callback, everything
// else Janus sends goes out as event(). The token, when set, goes with every
// request and is never logged. Lives on one thread with an event loop.
class ZQJanusClient : public QObject {
    Q_OBJECT
public:
    // Janus messages larger than this are refused as garbage.
    static constexpr qint64 MaxMessageBytes = 1 << 20;

    // The timers keep the session alive and bound the wait for its end.
    ZQJanusClient(const QUrl& server, const QString& token, QObject* parent = nullptr,
                  ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQJanusClient() override;

    // Creates the session; ready() or broken() follows.
    void open();
    bool isReady() const { return m_session != 0; }
    qint64 session() const { return m_session; }

    // The answer to a request: "success", "error" or a plugin "event" whole.
    using Done = std::function<void(const QJsonObject& answer)>;
    // Sends a request on the session (and the handle, when not 0).
    void send(qint64 handle, QJsonObject body, Done done = {});
    // Ends the session and then the object, once the server has heard of it
    // (or after a short wait): the requests sent before still go out, their
    // answers unheard, and the others in the room learn at once that the user
    // has gone.
    void close();

signals:
    void ready();
    // Something other than an answer: a plugin event, "webrtcup", "hangup", "media", "detached".
    void event(const QJsonObject& message);
    // The server is gone, refused the session or spoke something else.
    void broken(const QString& why);

private:
    void post(const QUrl& url, const QJsonObject& body, std::function<void(const QJsonObject&)> answer);
    void poll();
    void received(const QByteArray& data);
    void dispatch(const QJsonObject& message);
    void fail(const QString& why);
    QUrl sessionUrl(qint64 handle = 0) const;

    QUrl m_server;
    QString m_token;
    bool m_webSocket;
    QNetworkAccessManager* m_network = nullptr;
    QWebSocket* m_socket = nullptr;
    QPointer<QNetworkReply> m_poll;
    ZQTimerSource& m_timers;
    ZQTimer m_keepAlive;
    qint64 m_session = 0;
    quint64 m_nextTransaction = 1;
    bool m_broken = false;
    QHash<QString, Done> m_pending;
};
