#pragma once

#include "ZQCloudSpeechClientDelegate.h"
#include "speech/websocket/ZQCloudWebSocket.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// The scoring service's streaming connection: one WebSocket at a time on the
// service's path, package bytes out unchanged, each binary reply read into a
// result, and the socket's failures and closes as speech errors. Used on the
// main thread; its delegate is called there. A base address that gives no
// WebSocket URL fails the connection with "1106".
class ZQCloudSpeechClient {
public:
    static constexpr const char* StreamingPath = "/iscp/api/chivox/v2";

    static std::unique_ptr<ZQCloudSpeechClient> clientWithURLString(const QString& urlString);
    explicit ZQCloudSpeechClient(const QString& urlString);
    // Closes the socket (which goes once its close is under way).
    ~ZQCloudSpeechClient();
    ZQCloudSpeechClient(const ZQCloudSpeechClient&) = delete;
    ZQCloudSpeechClient& operator=(const ZQCloudSpeechClient&) = delete;

    // Opens the streaming connection: at once reports an open socket as
    // connected, leaves one that is connecting alone, else makes a new socket.
    void connect();
    // One binary message on the current socket; nothing without one.
    void sendData(const QByteArray& data);
    // Closes the current socket normally; the socket is kept.
    void disconnect();
    bool isConnected() const;

    std::weak_ptr<ZQCloudSpeechClientDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ZQCloudSpeechClientDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // Seconds.
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }
    QString wsUrl() const { return m_wsUrl; }
    void setWsUrl(const QString& url) { m_wsUrl = url; }
    ZQCloudWebSocket* webSocket() const { return m_webSocket.get(); }

    // The service's streaming URL for a base address: an http, https, ws or
    // wss URL with a host, the path appended; an empty URL otherwise.
    static QUrl streamingUrl(const QString& base);
    // The speech error of a socket failure: the socket's own time-out gives
    // "1105", the network being down "1104", anything else "1106".
    static ZQCloudSpeechError errorForSocketError(const ZQCloudWebSocketError& error);

private:
    class SocketEvents;
    friend class SocketEvents;

    void webSocketDidOpen();
    void webSocketDidFailWithError(const ZQCloudWebSocketError& error);
    void webSocketDidReceiveMessage(const ZQCloudWebSocketMessage& message);
    void webSocketDidCloseWithCode(qint64 code, const QString& reason, bool wasClean);
    template <class Call> void tellDelegate(Call call);
    void dropWebSocket();

    std::weak_ptr<ZQCloudSpeechClientDelegate> m_delegate;
    double m_timeoutInterval = 0;
    QString m_wsUrl;
    std::unique_ptr<ZQCloudWebSocket> m_webSocket;
    std::shared_ptr<SocketEvents> m_socketEvents;
    // Drops a queued failure report once the client is gone.
    QObject m_context;
};
