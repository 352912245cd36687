/*
 * Abstract interface that keeps protocol code free of sockets: the driver turns bytes into the
 * events below and hands outgoing bytes to driverWrite, and the implementer does the input and
 * output.
 */
#pragma once

#include "ZQCloudWebSocketError.h"

#include <QByteArray>
#include <QString>
#include <variant>

// Declared forward because the driver's own header includes this one.
class ZQCloudWebSocketDriver;

// A received data message: text or bytes.
using ZQCloudWebSocketMessage = std::variant<QString, QByteArray>;

// What the driver hands to its owner, the socket: bytes to write and events.
class ZQCloudWebSocketDriverDelegate {
public:
    virtual ~ZQCloudWebSocketDriverDelegate() = default;
    virtual void driverDidOpen(ZQCloudWebSocketDriver& driver) = 0;
    virtual void driverDidReceiveMessage(ZQCloudWebSocketDriver& driver,
                                         const ZQCloudWebSocketMessage& message) = 0;
    // Answering is left to the implementer; the worker returns the payload in a pong.
    virtual void driverDidReceivePing(ZQCloudWebSocketDriver& driver, const QByteArray& payload) = 0;
    virtual void driverDidReceivePong(ZQCloudWebSocketDriver& driver, const QByteArray& payload) = 0;
    virtual void driverDidFailWithError(ZQCloudWebSocketDriver& driver,
                                        const ZQCloudWebSocketError& error) = 0;
    virtual void driverDidCloseWithCode(ZQCloudWebSocketDriver& driver, qint64 code,
                                        const QString& reason) = 0;
    virtual void driverWrite(ZQCloudWebSocketDriver& driver, const QByteArray& bytes) = 0;
};
