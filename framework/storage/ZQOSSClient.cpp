/*
 * Puts local files into a bucket from one worker thread, created by the first putObject. Each call
 * posts a job to that thread, where the ClientWorker makes a PutTask that checks its input, hashes
 * the file once, then signs and sends attempts until one succeeds or the failure is final. Every
 * outcome passes through finish, which calls the completion and schedules the task's deletion. The
 * tasks share the worker's setup and network manager by reference, so they must not outlive the
 * worker that is their parent.
 */
#include "ZQOSSClient.h"

#include "ZQOSSSignature.h"
#include "ZQStorageEndpoint.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <limits>

Q_LOGGING_CATEGORY(lcObjectStorage, "tandeo.storage")

namespace {

// The worker's own copy of the client's settings, so the puts read them on the worker's thread
// without the client's mutex. The timer source is only pointed to and has to outlive the puts.
struct ClientSetup {
    QUrl endpoint;
    ZQOSSClient::Signer signer;
    ZQOSSClientConfiguration configuration;
    ZQOSSClient::Clock clock;
    ZQTimerSource* timers;
};

ZQOSSError clientError(qint64 code, const QString& message) {
    return {QString::fromLatin1(ZQOSSError::ClientDomain), code, message};
}

// "Code: Message" of the service's XML error body, when it has one.
QString serviceErrorText(const QByteArray& body) {
    // A body that is not XML puts the reader into an error state, which also makes atEnd true, so
    // the loop ends and the text stays empty. A Code of "NoSuchKey" with the Message "gone" gives
    // "NoSuchKey: gone".
    QXmlStreamReader xml(body);
    QString code;
    QString message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Code"))
            code = xml.readElementText();
        else if (xml.name() == QLatin1String("Message"))
            message = xml.readElementText();
    }
    if (code.isEmpty())
        return {};
    return message.isEmpty() ? code : code + QStringLiteral(": ") + message;
}

// One put with its attempts. Lives on the client's thread as a child of the
// worker; deleting it cancels the put without calling the completion.
class PutTask : public QObject {
public:
    PutTask(QNetworkAccessManager& network, const ClientSetup& setup, ZQOSSPutObjectRequest request,
            ZQOSSClient::Completion completion, QObject* parent)
        : QObject(parent)
        , m_network(network)
        , m_setup(setup)
        , m_request(std::move(request))
        , m_completion(std::move(completion))
        , m_deadline(*setup.timers, this) {}

    // The reply reads from m_file, so it is dropped here, before the members are destroyed.
    ~PutTask() override { dropReply(); }

    // Runs the checks that need no network first. A failed check also ends in finish, so the
    // completion hears of it, and nothing may follow that call in here.
    void start() {
        if (m_request.bucketName.isEmpty())
            return finish(clientError(ZQOSSError::InvalidArgument, QStringLiteral("no bucket is given")));
        if (m_request.objectKey.isEmpty())
            return finish(
                clientError(ZQOSSError::InvalidArgument, QStringLiteral("the object key is empty")));
        const QUrl& endpoint = m_setup.endpoint;
        // The puts are signed with the account's keys and carry logs: they go
        // out over TLS.
        if (const QString problem = ZQStorageEndpoint::problem(endpoint); !problem.isEmpty())
            return finish(
                clientError(ZQOSSError::InvalidArgument, QStringLiteral("the endpoint %1").arg(problem)));
        m_file.setFileName(m_request.uploadingFile);
        if (m_request.uploadingFile.isEmpty() || !QFileInfo(m_file).isFile() ||
            !m_file.open(QIODevice::ReadOnly))
            return finish(clientError(
                ZQOSSError::FileUnreadable,
                QStringLiteral("cannot read the local file \"%1\"").arg(m_request.uploadingFile)));
        // The digest is computed once and serves every attempt. Hashing leaves the file position
        // at the end, which is why sendAttempt seeks back to the start.
        QCryptographicHash md5(QCryptographicHash::Md5);
        if (!md5.addData(&m_file))
            return finish(clientError(ZQOSSError::FileUnreadable,
                                      QStringLiteral("cannot read the local file \"%1\": %2")
                                          .arg(m_request.uploadingFile, m_file.errorString())));
        m_contentMd5 = ZQOSSSignature::contentMd5(md5.result());
        m_contentType = m_request.contentType.isEmpty() ? QByteArray(ZQOSSClient::DefaultContentType)
                                                        : m_request.contentType.toUtf8();
        m_url = ZQOSSSignature::objectUrl(endpoint, m_request.bucketName, m_request.objectKey);
        // Started before the first attempt and not restarted by retries, so it bounds the whole
        // put. An attempt that fails at once can already stop it in finish. The default of
        // 86400000 ms fits an int; anything above 2147483647 ms is cut to that value.
        const qint64 deadlineMs = m_setup.configuration.timeoutIntervalForResource;
        m_deadline.start(int(qMin<qint64>(deadlineMs, std::numeric_limits<int>::max())), false, [this] {
            // Set before the abort, because abort can emit finished before it returns and
            // onFinished reads the flag.
            m_resourceTimedOut = true;
            if (m_reply)
                m_reply->abort();
        });
        sendAttempt();
    }

private:
    void sendAttempt() {
        // Each attempt is a request of its own, with its own date and signature.
        const QByteArray date =
            ZQOSSSignature::httpDate(QDateTime::fromMSecsSinceEpoch(m_setup.clock(), QTimeZone::utc()));
        const QByteArray resource =
            ZQOSSSignature::canonicalizedResource(m_request.bucketName, m_request.objectKey);
        // Whatever is signed here has to match the headers set on the request below, or the
        // service computes a different signature and refuses the put.
        const QByteArray toSign = ZQOSSSignature::stringToSign("PUT", m_contentMd5, m_contentType, date,
                                                               m_request.ossHeaders, resource);
        // Prepared for a signer that returns nothing without filling in a reason, and for a client
        // that has no signer. Either way the put ends here without a retry.
        ZQOSSError signingError{
            QString::fromLatin1(ZQOSSError::SigningDomain), ZQOSSError::SigningFailed, {}};
        const std::optional<QByteArray> authorization =
            m_setup.signer ? m_setup.signer(toSign, signingError) : std::nullopt;
        if (!authorization)
            return finish(signingError);
        if (!m_file.seek(0))
            return finish(clientError(ZQOSSError::FileUnreadable,
                                      QStringLiteral("cannot read the local file \"%1\": %2")
                                          .arg(m_request.uploadingFile, m_file.errorString())));

        QNetworkRequest request(m_url);
        request.setRawHeader("Date", date);
        request.setRawHeader("Content-Type", m_contentType);
        request.setRawHeader("Content-MD5", m_contentMd5);
        request.setRawHeader("Authorization", *authorization);
        // Trimmed and lowered the same way as in stringToSign, so the headers sent are the ones
        // signed.
        for (auto it = m_request.ossHeaders.cbegin(); it != m_request.ossHeaders.cend(); ++it)
            request.setRawHeader(it.key().trimmed().toLower(), it.value().trimmed());
        request.setHeader(QNetworkRequest::ContentLengthHeader, m_file.size());
        // A redirect is not followed; its 3xx status reaches onFinished and ends the put as a
        // service error without a retry.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(m_setup.configuration.timeoutIntervalForRequest);
        // The manager does not take over the file, which must stay open until the reply has
        // finished or been dropped.
        m_reply = m_network.put(request, &m_file);
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        if (m_request.progress) {
            connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
                // Once the handler has answered false it is not asked again, even if the abort
                // brings further progress signals.
                if (m_reply && !m_cancelled && !m_request.progress(sent, total)) {
                    m_cancelled = true;
                    m_reply->abort();
                }
            });
        }
    }

    // Ends one attempt: success finishes the put, a failure is classified and then either retried
    // or reported.
    void onFinished() {
        QNetworkReply* reply = m_reply;
        // Cleared first, so that neither the deadline nor a progress signal can abort a reply that
        // is already done. The reply is still emitting its signal, hence deleteLater.
        m_reply = nullptr;
        reply->deleteLater();
        // Without an HTTP answer the attribute is empty and the status becomes 0. A 2xx status
        // counts as success even if a cancel or the deadline came at the same moment.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300)
            return finish(std::nullopt);

        ZQOSSError error;
        bool retryable = true;
        // Our own aborts are told apart by their flags before the reply's error is looked at,
        // since a transfer time-out can show the same OperationCanceledError.
        if (m_cancelled) {
            error = clientError(ZQOSSError::Cancelled, QStringLiteral("the put was cancelled"));
            retryable = false;
        } else if (m_resourceTimedOut) {
            error =
                clientError(ZQOSSError::TimedOut, QStringLiteral("the put took longer than %1 ms")
                                                      .arg(m_setup.configuration.timeoutIntervalForResource));
            retryable = false;
        } else if (status > 0) {
            const QString service = serviceErrorText(reply->readAll());
            error = {QString::fromLatin1(ZQOSSError::ServerDomain), status,
                     QStringLiteral("the service answered HTTP %1%2")
                         .arg(status)
                         .arg(service.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(service))};
            // A 503 may pass and is tried again; a 403 would be refused again and is final.
            retryable = status >= 500;
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            // Only the transfer time-out aborts an attempt that we did not.
            error = clientError(
                ZQOSSError::TimedOut,
                QStringLiteral("no progress for %1 ms").arg(m_setup.configuration.timeoutIntervalForRequest));
        } else {
            error = clientError(ZQOSSError::NetworkFailure, reply->errorString());
        }
        // With a maxRetryCount of 2 the counter goes from 0 to 2, which makes three attempts at
        // most. They follow each other without a pause.
        if (retryable && m_retriesMade < m_setup.configuration.maxRetryCount) {
            ++m_retriesMade;
            qCInfo(lcObjectStorage).noquote()
                << "put of" << m_request.objectKey << "failed," << error.description() << "- trying again";
            return sendAttempt();
        }
        finish(error);
    }

    // The single exit of a put. The deadline is stopped first so that it cannot fire afterwards,
    // and the task goes by deleteLater because its own methods are still on the call stack.
    void finish(const std::optional<ZQOSSError>& error) {
        m_deadline.stop();
        m_file.close();
        if (error)
            qCWarning(lcObjectStorage).noquote() << "put of" << m_request.objectKey << "to"
                                                 << m_request.bucketName << "failed:" << error->description();
        else
            qCInfo(lcObjectStorage).noquote() << "put" << m_request.objectKey << "to" << m_request.bucketName;
        if (m_completion)
            m_completion(error);
        deleteLater();
    }

    // Disconnects before aborting; otherwise the finished signal would run onFinished, which could
    // call the completion or send another attempt from a task being destroyed.
    void dropReply() {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

    QNetworkAccessManager& m_network;
    const ClientSetup& m_setup;
    ZQOSSPutObjectRequest m_request;
    ZQOSSClient::Completion m_completion;
    QFile m_file;
    QByteArray m_contentMd5;
    QByteArray m_contentType;
    QUrl m_url;
    ZQTimer m_deadline;
    bool m_resourceTimedOut = false;
    bool m_cancelled = false;
    int m_retriesMade = 0;
    // The reply is a child of the network manager and may be deleted with it before this task; the
    // pointer is then null and dropReply does nothing.
    QPointer<QNetworkReply> m_reply;
};

// The client's side on its thread: the network access and the running puts.
class ClientWorker : public QObject {
public:
    explicit ClientWorker(ClientSetup setup)
        : m_setup(std::move(setup)) {}

    void put(ZQOSSPutObjectRequest request, ZQOSSClient::Completion completion) {
        // Made here and not in the constructor, which runs on the thread of the first putObject
        // caller; the manager has to belong to the thread that uses it.
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        auto* task = new PutTask(*m_network, m_setup, std::move(request), std::move(completion), this);
        task->start();
    }

private:
    const ClientSetup m_setup;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace

// An empty clock is replaced here, so the puts can call it unchecked. An empty signer is kept and
// fails each put at signing.
ZQOSSClient::ZQOSSClient(QUrl endpoint, Signer signer, ZQOSSClientConfiguration configuration, Clock clock,
                         ZQTimerSource& timers)
    : m_endpoint(std::move(endpoint))
    , m_signer(std::move(signer))
    , m_configuration(configuration)
    , m_clock(clock ? std::move(clock) : Clock(ZQSystemClock))
    , m_timers(timers) {}

// Defined here because the header only forward-declares ZQWorkerThread, whose full type the
// unique_ptr needs for deletion.
ZQOSSClient::~ZQOSSClient() = default;

QThread* ZQOSSClient::thread() const {
    QMutexLocker locker(&m_mutex);
    return m_thread ? m_thread->thread() : nullptr;
}

void ZQOSSClient::putObject(ZQOSSPutObjectRequest request, Completion completion) {
    // Held over creation and posting, so that first puts from two threads end up with one worker.
    QMutexLocker locker(&m_mutex);
    if (!m_thread) {
        m_thread = std::make_unique<ZQWorkerThread>(QStringLiteral("object storage"));
        m_worker =
            m_thread->adopt(new ClientWorker({m_endpoint, m_signer, m_configuration, m_clock, &m_timers}));
    }
    m_thread->post(
        [worker = m_worker, request = std::move(request), completion = std::move(completion)]() mutable {
            // If the worker is gone when the job runs, the put is dropped and its completion is
            // not called.
            if (auto* client = static_cast<ClientWorker*>(worker.data()))
                client->put(std::move(request), std::move(completion));
        });
}
