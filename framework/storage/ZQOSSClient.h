#pragma once

#include "ZQOSSError.h"
#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimerSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class ZQWorkerThread;

// Limits of every put of a client.
struct ZQOSSClientConfiguration {
    // Attempts after the first one, for a broken connection, a time-out or a
    // service error (5xx); a refusal (4xx) is final.
    int maxRetryCount = 2;
    // Milliseconds an attempt may go without bytes moving either way.
    int timeoutIntervalForRequest = 30 * 1000;
    // Milliseconds a put may take in all, its retries included.
    qint64 timeoutIntervalForResource = 86400LL * 1000;
};

// One object to put: a local file under a key in a bucket.
struct ZQOSSPutObjectRequest {
    QString bucketName;
    QString objectKey;
    QString uploadingFile; // local path
    QString contentType;   // empty: the client's default, ZQOSSClient::DefaultContentType
    // Further "x-oss-" headers, sent and signed (temporary credentials'
    // "x-oss-security-token", for one).
    QMap<QByteArray, QByteArray> ossHeaders;
    // Told the bytes sent of the attempt and the bytes to send, on the
    // client's thread; answering false cancels the put, which then fails with
    // ZQOSSError::Cancelled. May be empty.
    std::function<bool(qint64 bytesSent, qint64 bytesExpected)> progress;
};

// A client of the object-storage service's REST interface: puts local files
// as objects, each request signed with the service's version-1 signature.
// Its puts, and their completions, run on a thread of its own, made at the
// first put; several puts may run at once.
class ZQOSSClient {
public:
    static constexpr const char* DefaultContentType = "application/octet-stream";

    // Called once per put, on the client's thread; may be empty.
    using Completion = std::function<void(const std::optional<ZQOSSError>& error)>;
    // The custom signer: the "Authorization" value for the string to sign, or
    // none with the reason in `error`, which fails the request unsent. Called
    // on the client's thread.
    using Signer =
        std::function<std::optional<QByteArray>(const QByteArray& stringToSign, ZQOSSError& error)>;
    // The time that goes into each request's "Date".
    using Clock = ZQClock;

    // A client for the service's endpoint of one region (a base URL with its
    // scheme). The clock is the system clock when empty; the timers end a put
    // that outlasts its resource time-out, on the client's thread.
    ZQOSSClient(QUrl endpoint, Signer signer, ZQOSSClientConfiguration configuration = {}, Clock clock = {},
                ZQTimerSource& timers = ZQTimerSource::system());
    // Puts still running are cancelled; their completions are not called.
    ~ZQOSSClient();
    ZQOSSClient(const ZQOSSClient&) = delete;
    ZQOSSClient& operator=(const ZQOSSClient&) = delete;

    // Any thread. Reads and sends the file; the file itself is never changed.
    void putObject(ZQOSSPutObjectRequest request, Completion completion);

    const QUrl& endpoint() const { return m_endpoint; }
    const ZQOSSClientConfiguration& configuration() const { return m_configuration; }
    // The thread of the puts and their completions; none before the first put.
    QThread* thread() const;

private:
    const QUrl m_endpoint;
    const Signer m_signer;
    const ZQOSSClientConfiguration m_configuration;
    const Clock m_clock;
    ZQTimerSource& m_timers;
    mutable QMutex m_mutex;
    std::unique_ptr<ZQWorkerThread> m_thread;
    QPointer<QObject> m_worker;
};
