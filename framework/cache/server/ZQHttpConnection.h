#pragma once

#include "ZQHttpRequest.h"
#include "ZQHttpResponse.h"
#include "cache/config/ZQCacheDataSingleton.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <memory>
#include <optional>

class QSslSocket;
class QTcpSocket;

// How long a connection may wait for its peer.
struct ZQHttpTimeouts {
    // From the connection (or the end of the last answer) to a whole request head.
    int headMs = 30000;
    // An idle kept-alive connection is closed after this.
    int keepAliveMs = 60000;
    // An answer whose bytes the peer stops taking.
    int sendMs = 60000;
};

// One client connection of the local server, on the thread it was made on:
// HTTP/1.1 with kept-alive connections, HEAD, single byte ranges, heads of at
// most 16 KiB, time-outs, and files streamed from disk. A subclass routes the
// requests and may secure the connection with TLS.
class ZQHttpConnection : public QObject {
    Q_OBJECT
public:
    ZQHttpConnection(qintptr descriptor, ZQHttpTimeouts timeouts, QObject* parent = nullptr,
                     ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQHttpConnection() override;

    // Takes the socket over and, for a secure server, starts the TLS handshake.
    // The connection deletes itself when it ends.
    void start();

protected:
    virtual bool isSecureServer() const { return false; }
    // The identity of a secure server; none makes the handshake fail.
    virtual std::optional<ZQSslIdentity> sslIdentityAndCertificates() { return std::nullopt; }
    // The answer of a request, for any method.
    virtual ZQHttpResponse httpResponseForMethod(const QByteArray& method,
                                                 const ZQHttpRequestHead& request) = 0;
    // Last changes before an answer goes out.
    virtual void preprocessResponse(ZQHttpResponse& response, const ZQHttpRequestHead& request) {
        Q_UNUSED(response)
        Q_UNUSED(request)
    }

private:
    enum class State { Head, Body, Answer, Closing };

    void onReadyRead();
    void process();
    // Reads, and answers when whole, one request; false when more bytes are
    // needed or the connection ends.
    bool readRequest();
    void answer(const ZQHttpRequestHead& request);
    void refuse(int status);
    void send(ZQHttpResponse response, const ZQHttpRequestHead* request);
    void pump();
    void answered();
    void close();
    void armTimer(int ms);
    void onTimeout();
    qint64 pendingBytes() const;

    const qintptr m_descriptor;
    const ZQHttpTimeouts m_timeouts;
    QTcpSocket* m_socket = nullptr;
    QSslSocket* m_sslSocket = nullptr;
    const int m_tickMs;
    ZQTimer m_timer;
    QDeadlineTimer m_deadline;
    State m_state = State::Head;
    QByteArray m_buffer;
    std::optional<ZQHttpRequestHead> m_request;
    qint64 m_bodyLeft = 0;
    // The body still to send, and whether the connection stays after it.
    struct BodyFile;
    std::unique_ptr<BodyFile> m_file;
    qint64 m_fileLeft = 0;
    bool m_keepAlive = false;
    bool m_closed = false;
    bool m_processing = false;
};
