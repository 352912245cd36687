/*
 * Declares the part of a WebSocket that sits between a Qt socket and the protocol driver. It
 * implements the driver's delegate interface, so calls such as send() go towards the driver while
 * opening, messages, pings, pongs, failure and closing come back through the driverDid callbacks,
 * and driverWrite() receives bytes from the driver. Only the ready state is held in an atomic
 * shared with other holders; the remaining fields are plain and have no lock.
 */
#pragma once

#include "ZQCloudWebSocket.h"
#include "ZQCloudWebSocketBuffer.h"
#include "ZQCloudWebSocketDriver.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The socket's state on its worker thread: the TCP or TLS connection, the
// driver, the input and output buffers and the closing rules.
class ZQCloudWebSocketWorker : public QObject, public ZQCloudWebSocketDriverDelegate {
    Q_OBJECT

public:
    // The timer source is kept as a reference and the owner as a raw pointer, so neither is kept
    // alive by this object. The source in particular must outlive the worker.
    ZQCloudWebSocketWorker(ZQCloudWebSocket* owner, ZQCloudWebSocketRequest request,
                           std::shared_ptr<std::atomic<ZQCloudWebSocket::ReadyState>> readyState,
                           ZQTimerSource& timers);
    ~ZQCloudWebSocketWorker() override;

    void open();
    void send(const ZQCloudWebSocketMessage& message);
    void closeWithCode(qint64 code, const QString& reason, bool recordCode = true);
    void setSslConfiguration(const QSslConfiguration& configuration);
    // Forwards straight to the driver without a lock or a change of thread, so it belongs on the
    // thread that runs the driver.
    void setMaxMessageLength(qint64 length) { m_driver.setMaxMessageLength(length); }
    void ping(const QByteArray& data, std::function<void(const QByteArray&)> handler);
    // Reads a plain bool, unlike the ready state, so it must not race with setInputPaused() on
    // another thread.
    bool isInputPaused() const { return m_inputPaused; }
    void setInputPaused(bool paused);
    bool isOutputPaused() const { return m_outputPaused; }
    void setOutputPaused(bool paused);
    QString remoteHost() const;

    void driverDidOpen(ZQCloudWebSocketDriver& driver) override;
    void driverDidReceiveMessage(ZQCloudWebSocketDriver& driver,
                                 const ZQCloudWebSocketMessage& message) override;
    void driverDidReceivePing(ZQCloudWebSocketDriver& driver, const QByteArray& payload) override;
    void driverDidReceivePong(ZQCloudWebSocketDriver& driver, const QByteArray& payload) override;
    void driverDidFailWithError(ZQCloudWebSocketDriver& driver, const ZQCloudWebSocketError& error) override;
    void driverDidCloseWithCode(ZQCloudWebSocketDriver& driver, qint64 code, const QString& reason) override;
    void driverWrite(ZQCloudWebSocketDriver& driver, const QByteArray& bytes) override;

private:
    ZQCloudWebSocket::ReadyState readyState() const { return m_readyState->load(); }
    // An unconditional store: it does not compare with the current state, so a caller that must
    // not move the state backwards has to check first.
    void setReadyState(ZQCloudWebSocket::ReadyState state) { m_readyState->store(state); }
    void failWithError(const ZQCloudWebSocketError& error);
    void openCompleted();
    void streamError(QAbstractSocket::SocketError error);
    void streamEnd();
    void pumpInput();
    void pumpOutput();
    bool streamHasSpace() const;
    bool streamFlushed() const;
    void disconnectGracefully();
    void disconnectStreams();
    ZQCloudWebSocketError socketError() const;

    ZQCloudWebSocket* m_owner;
    ZQTimerSource& m_timers;
    ZQCloudWebSocketRequest m_request;
    ZQCloudWebSocketDriver m_driver;
    ZQCloudWebSocketBuffer m_inputBuffer;
    ZQCloudWebSocketBuffer m_outputBuffer;
    QSslSocket* m_socket = nullptr;
    // Empty until a configuration is given, which keeps "none was set" distinct from a
    // default-constructed configuration.
    std::optional<QSslConfiguration> m_sslConfiguration;
    std::shared_ptr<std::atomic<ZQCloudWebSocket::ReadyState>> m_readyState;
    bool m_secure = false;
    bool m_opened = false;
    bool m_closeWhenFinishedOutput = false;
    bool m_sentClose = false;
    bool m_failed = false;
    bool m_pumpingInput = false;
    bool m_pumpingOutput = false;
    bool m_inputPaused = false;
    bool m_outputPaused = false;
    std::deque<std::function<void(const QByteArray&)>> m_pingHandlers;
    qint64 m_closeCode = 0;
    QString m_closeReason;
};
