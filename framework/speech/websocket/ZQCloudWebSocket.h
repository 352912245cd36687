#pragma once

#include "ZQCloudWebSocketCodes.h"
#include "ZQCloudWebSocketDelegate.h"
#include "ZQCloudWebSocketRequest.h"
#include "platform/threading/ZQTimerSource.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QObject>
#include <QSslConfiguration>
#include <atomic>
#include <functional>
#include <memory>

class ZQCloudWebSocketWorker;

// A client WebSocket over TCP or TLS. All socket work runs on the socket's own
// worker thread; the public operations queue themselves there and return at
// once, and the delegate is called on the main thread. Plain ws:// is refused
// for any host but a loopback address, since it would carry the child's voice
// and the service's identifiers in the clear.
class ZQCloudWebSocket : public QObject {
    Q_OBJECT

public:
    enum ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    // The timers end an opening that takes longer than the request's time-out
    // and a closing handshake that never ends; they run on the socket's thread.
    explicit ZQCloudWebSocket(ZQCloudWebSocketRequest request, QObject* parent = nullptr,
                              ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQCloudWebSocket() override;
    static std::unique_ptr<ZQCloudWebSocket> clientSocketWithRequest(const ZQCloudWebSocketRequest& request) {
        return std::make_unique<ZQCloudWebSocket>(request);
    }

    void open();
    void send(const ZQCloudWebSocketMessage& message);
    void close() { closeWithCode(ZQCloudWebSocketCloseCode::Normal, QString()); }
    void closeWithCode(qint64 code, const QString& reason);
    ReadyState readyState() const { return m_readyState->load(); }
    // Sends a ping; the handler, when given, gets the matching pong's bytes on
    // the main thread (pongs answer pings oldest first).
    void ping(const QByteArray& data, std::function<void(const QByteArray&)> handler = {});

    bool isInputPaused() const;
    void setInputPaused(bool paused);
    bool isOutputPaused() const;
    void setOutputPaused(bool paused);
    // The peer as "address:port" ("[address]:port" for IPv6); empty when not
    // connected.
    QString remoteHost() const;

    std::weak_ptr<ZQCloudWebSocketDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ZQCloudWebSocketDelegate> delegate) { m_delegate = std::move(delegate); }

    // TLS settings of the connection (trusted authorities, for example); refused
    // once the socket is opened. Certificate checks stay on.
    void setSslConfiguration(const QSslConfiguration& configuration);
    // Largest frame and (inflated) message accepted; past it the socket closes
    // with MessageTooBig.
    void setMaxMessageLength(qint64 length);

    QUrl url() const { return m_url; }
    static bool isSecureScheme(const QString& scheme);
    static quint16 portForUrl(const QUrl& url);
    static bool isLoopbackHost(const QString& host);

private:
    friend class ZQCloudWebSocketWorker;
    // Runs a delegate call on the main thread while this socket still exists.
    void deliver(std::function<void(ZQCloudWebSocketDelegate&, ZQCloudWebSocket&)> call);
    void deliverCall(std::function<void()> call);

    QUrl m_url;
    ZQWorkerThread m_thread;
    ZQCloudWebSocketWorker* m_worker = nullptr;
    std::shared_ptr<std::atomic<ReadyState>> m_readyState;
    std::weak_ptr<ZQCloudWebSocketDelegate> m_delegate;
};
