/*
 * Declares the callbacks through which a WebSocket reports opening, failure, messages, closing and
 * flushes. The flush events do nothing by default, while the others have to be implemented.
 */
#pragma once

#include "ZQCloudWebSocketDriverDelegate.h"
#include "ZQCloudWebSocketError.h"

// Only declared, since ZQCloudWebSocket.h includes this header and including it back would make a
// cycle.
class ZQCloudWebSocket;

// Receives a socket's events, always on the main thread.
class ZQCloudWebSocketDelegate {
public:
    virtual ~ZQCloudWebSocketDelegate() = default;
    virtual void webSocketDidOpen(ZQCloudWebSocket& webSocket) = 0;
    virtual void webSocketDidFailWithError(ZQCloudWebSocket& webSocket,
                                           const ZQCloudWebSocketError& error) = 0;
    virtual void webSocketDidReceiveMessage(ZQCloudWebSocket& webSocket,
                                            const ZQCloudWebSocketMessage& message) = 0;
    virtual void webSocketDidCloseWithCode(ZQCloudWebSocket& webSocket, qint64 code, const QString& reason,
                                           bool wasClean) = 0;
    virtual void webSocketDidFlushInput(ZQCloudWebSocket&) {}
    virtual void webSocketDidFlushOutput(ZQCloudWebSocket&) {}
};
