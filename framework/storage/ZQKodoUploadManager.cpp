/*
 * Uploads a local file to Kodo as a multipart form, on a worker thread owned by the manager.
 * putFile() posts a job that creates one KodoUpload, which reads the bucket and access key from
 * the token, finds the upload host in the shared table or by a region query, and then posts the
 * form. A region query that fails is not fatal, since the configured upload host takes its place.
 * Once an upload has started, its outcomes meet in finish(), which calls the completion and
 * schedules the object's deletion.
 */
#include "ZQKodoUploadManager.h"

#include "ZQStorageEndpoint.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcKodo, "tandeo.storage.kodo")

namespace {

// Why the host cannot take uploads; empty when it can.
QString hostProblem(const QUrl& host) {
    const QString problem = ZQStorageEndpoint::problem(host);
    // The prefix is added only to a real problem, because callers read an empty string as
    // "usable".
    return problem.isEmpty() ? problem : QStringLiteral("the upload host %1").arg(problem);
}

// The first upload host of a region query's answer: the answer lists the
// bucket's regions ("hosts"), each with its upload domains ("up" "domains");
// an older form names them under "up" "acc" "main". A domain is a host name,
// with a port at most; it takes the query host's scheme.
QUrl uploadHostOf(const QJsonObject& answer, const QUrl& queryHost) {
    QString domain;
    const QJsonArray regions = answer.value(QLatin1String("hosts")).toArray();
    // Missing or mistyped members turn into empty values along these chains, so a malformed answer
    // yields an empty domain instead of an error. A non-empty "hosts" list decides the form: if
    // its first region has no domain, the older form is not tried.
    if (!regions.isEmpty())
        domain = regions.at(0)
                     .toObject()
                     .value(QLatin1String("up"))
                     .toObject()
                     .value(QLatin1String("domains"))
                     .toArray()
                     .at(0)
                     .toString();
    else
        domain = answer.value(QLatin1String("up"))
                     .toObject()
                     .value(QLatin1String("acc"))
                     .toObject()
                     .value(QLatin1String("main"))
                     .toArray()
                     .at(0)
                     .toString();
    domain = domain.trimmed();
    // A slash would start a path and an at sign would end user information, so the resulting URL
    // would no longer be just a host. With the scheme "https", the domain "up:8080" gives host
    // "up" and port 8080, while "up/x" gives an empty URL.
    if (domain.isEmpty() || domain.contains(QLatin1Char('/')) || domain.contains(QLatin1Char('@')))
        return {};
    const QUrl host(queryHost.scheme() + QStringLiteral("://") + domain);
    return host.isValid() && !host.host().isEmpty() ? host : QUrl();
}

QString cacheKey(const QUrl& queryHost, const QString& bucket) {
    // The query host is part of the key, so equal bucket names under different query hosts keep
    // separate entries.
    return queryHost.toString() + QLatin1Char(' ') + bucket;
}

// One form upload. Lives on the manager's thread as a child of the worker;
// deleting it drops the upload without calling the completion.
class KodoUpload : public QObject {
public:
    KodoUpload(QObject* parent, ZQKodoUploadOption option, ZQKodoUploadManager::Completion completion)
        : QObject(parent)
        , m_option(std::move(option))
        , m_completion(std::move(completion)) {}

    ~KodoUpload() override {
        if (m_reply) {
            // Disconnecting comes first because abort() can emit finished at once, which would run
            // the handlers on an object already being destroyed.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // Asks the region query first, unless the bucket's host is known or
    // there is no query to ask.
    void start(QNetworkAccessManager& network, const std::shared_ptr<ZQKodoRegionHosts>& regions,
               const ZQKodoHosts& hosts, int idleTimeoutMs, const QString& filePath, const QString& key,
               const QString& token) {
        m_key = key;
        const QString bucket = ZQKodoUploadManager::bucketOf(token);
        const QString accessKey = ZQKodoUploadManager::accessKeyOf(token);
        // A token that cannot be parsed is not rejected here: without a bucket or access key there
        // is nothing to query, so the upload goes to the configured host.
        if (hosts.regionQuery.isEmpty() || bucket.isEmpty() || accessKey.isEmpty())
            return upload(network, hosts.upload, idleTimeoutMs, filePath, token);
        const QString cached = cacheKey(hosts.regionQuery, bucket);
        if (const QUrl known = regions->find(cached); !known.isEmpty())
            return upload(network, known, idleTimeoutMs, filePath, token);
        if (const QString problem = ZQStorageEndpoint::problem(hosts.regionQuery); !problem.isEmpty()) {
            qCWarning(lcKodo).noquote()
                << "the region query host" << problem << "; uploading to" << hosts.upload.toString();
            return upload(network, hosts.upload, idleTimeoutMs, filePath, token);
        }
        QUrl query = hosts.regionQuery;
        // Appended to the host's own path, so a base path of "/x" becomes "/x/v4/query".
        query.setPath(query.path() + QStringLiteral("/v4/query"));
        query.setQuery(QUrlQuery{{QStringLiteral("ak"), accessKey}, {QStringLiteral("bucket"), bucket}});
        QNetworkRequest request(query);
        request.setTransferTimeout(ZQKodoUploadManager::RegionQueryTimeoutMs);
        // Redirects are not followed, so one arrives with its 3xx status and counts as a query
        // that named no host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        m_reply = network.get(request);
        // The strings and hosts are copied because the job that passed them in ends long before
        // the answer comes. The network manager is captured by reference, as it belongs to the
        // worker that is also this upload's parent.
        connect(m_reply, &QNetworkReply::finished, this, [=, this, &network] {
            QNetworkReply* reply = m_reply;
            // Cleared before upload() stores the form's reply in the same member. The old reply is
            // deleted later because its own signal is still being delivered.
            m_reply = nullptr;
            reply->deleteLater();
            // The cancellation signal is first asked here, so a cancellation during the query
            // takes effect when the query ends, and before the file is opened.
            if (m_option.cancellationSignal && m_option.cancellationSignal()) {
                m_cancelled = true;
                return finish({0, QStringLiteral("the upload was cancelled"), true}, {});
            }
            // Without an HTTP answer the attribute is empty and the status becomes 0, which takes
            // the same fallback as an error status.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl regionHost =
                status == 200
                    ? uploadHostOf(QJsonDocument::fromJson(reply->readAll()).object(), hosts.regionQuery)
                    : QUrl();
            if (regionHost.isEmpty()) {
                qCWarning(lcKodo).noquote()
                    << "the region query named no upload host for the bucket" << bucket
                    << QStringLiteral("(HTTP %1 %2);").arg(status).arg(reply->errorString()) << "uploading to"
                    << hosts.upload.toString();
                // The fallback host is not stored in the table, so the next upload for this bucket
                // asks the query again.
                return upload(network, hosts.upload, idleTimeoutMs, filePath, token);
            }
            qCInfo(lcKodo).noquote() << "the bucket" << bucket << "takes uploads at" << regionHost.toString();
            regions->keep(cached, regionHost);
            upload(network, regionHost, idleTimeoutMs, filePath, token);
        });
    }

private:
    void upload(QNetworkAccessManager& network, const QUrl& host, int idleTimeoutMs, const QString& filePath,
                const QString& token) {
        const QString& key = m_key;
        // These early failures report status 0 and call the completion before start() returns,
        // with no form request sent.
        if (const QString problem = hostProblem(host); !problem.isEmpty())
            return finish({0, problem, false}, {});
        auto* file = new QFile(filePath);
        if (filePath.isEmpty() || !QFileInfo(filePath).isFile() || !file->open(QIODevice::ReadOnly)) {
            // The file has no parent yet, so this path has to delete it by hand.
            delete file;
            return finish({0, QStringLiteral("cannot read the local file \"%1\"").arg(filePath), false}, {});
        }
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
        form->append(textPart("token", token.toUtf8()));
        form->append(textPart("key", key.toUtf8()));
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                               .arg(QFileInfo(filePath).fileName().remove('"')));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        // The part reads from the device while sending and does not own it. The file therefore
        // becomes a child of the form, and the form a child of the reply below, so deleting the
        // reply frees all three, and none goes while the transfer still needs it.
        filePart.setBodyDevice(file);
        file->setParent(form);
        form->append(filePart);

        QNetworkRequest request(host);
        request.setTransferTimeout(idleTimeoutMs);
        // A redirect is not followed; onFinished() reports its status as a failure.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        m_reply = network.post(request, form);
        form->setParent(m_reply);
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            // Cancellation is polled as progress arrives. It has to be checked first, because the
            // abort may already have run the completion, and no progress should follow that.
            if (askedToCancel())
                return;
            // The test avoids a division by zero and skips an unknown total, which Qt reports as
            // -1. The sizes cover the whole form, including token, key and part headers: 512 of
            // 2048 bytes gives 0.25.
            if (m_option.progress && total > 0)
                m_option.progress(m_key, double(sent) / double(total));
        });
        // Keeps polling for cancellation while the answer is being received, after the upload
        // progress has ended.
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { askedToCancel(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    static QHttpPart textPart(const char* name, const QByteArray& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(value);
        return part;
    }

    bool askedToCancel() {
        if (!m_cancelled && m_option.cancellationSignal && m_option.cancellationSignal()) {
            // Set before the abort because finished can be emitted inside abort(), and
            // onFinished() reads this flag to tell a cancellation from a network error. Once set
            // it stays set, so the signal is not asked again and the abort is not repeated.
            m_cancelled = true;
            if (m_reply)
                m_reply->abort();
        }
        return m_cancelled;
    }

    void onFinished() {
        QNetworkReply* reply = m_reply;
        // Cleared so that the destructor has no finished reply to abort.
        m_reply = nullptr;
        reply->deleteLater();
        ZQKodoResponseInfo info;
        info.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        info.cancelled = m_cancelled;
        const QByteArray body = reply->readAll();
        const QJsonDocument json = QJsonDocument::fromJson(body);
        // A body that is not a JSON object gives an empty map, and the status alone then decides
        // the message.
        const QVariantMap response = json.isObject() ? json.object().toVariantMap() : QVariantMap();
        // Cancellation is tested first, since an aborted reply may also have status 0. After that,
        // 0 means no HTTP answer and gives the network error text. A 403 whose body has the error
        // "expired" gives "HTTP 403: expired", and one without that text gives "HTTP 403". For 200
        // the error stays empty.
        if (m_cancelled)
            info.error = QStringLiteral("the upload was cancelled");
        else if (info.statusCode == 0)
            info.error = reply->errorString();
        else if (info.statusCode != 200)
            info.error = response.value(QStringLiteral("error")).toString().isEmpty()
                             ? QStringLiteral("HTTP %1").arg(info.statusCode)
                             : QStringLiteral("HTTP %1: %2")
                                   .arg(info.statusCode)
                                   .arg(response.value(QStringLiteral("error")).toString());
        finish(info, response);
    }

    void finish(const ZQKodoResponseInfo& info, const QVariantMap& response) {
        if (info.isOK())
            qCInfo(lcKodo).noquote() << "uploaded" << m_key;
        else
            qCWarning(lcKodo).noquote() << "upload of" << m_key << "failed:" << info.error;
        // Runs directly on the manager's thread, so a completion that blocks also holds up the
        // other uploads there.
        if (m_completion)
            m_completion(info, m_key, response);
        // Deferred because the callers are still running inside this object's methods or handlers.
        deleteLater();
    }

    ZQKodoUploadOption m_option;
    ZQKodoUploadManager::Completion m_completion;
    QString m_key;
    // Becomes null by itself if the reply is destroyed first, so the destructor does not touch a
    // dead reply.
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};

class KodoWorker : public QObject {
public:
    QNetworkAccessManager& network() {
        // Created on first use, inside a job on the worker thread, because a network manager must
        // be used on the thread it lives in. Later uploads share it.
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        return *m_network;
    }

private:
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace

ZQKodoHosts ZQKodoHosts::configured() {
    const ZQSettings& settings = ZQSettings::shared();
    // An empty region query host turns the query off, and uploads then go straight to the upload
    // host.
    return {QUrl(settings.hostBase(ZQSettings::KodoUploadHost)),
            QUrl(settings.hostBase(ZQSettings::KodoRegionQueryHost))};
}

ZQKodoUploadManager::ZQKodoUploadManager(std::shared_ptr<ZQKodoRegionHosts> regions, ZQKodoHosts hosts,
                                         int idleTimeoutMs)
    : m_regions(std::move(regions))
    , m_hosts(std::move(hosts))
    , m_idleTimeoutMs(idleTimeoutMs)
    , m_thread(std::make_unique<ZQWorkerThread>(QStringLiteral("kodo upload"))) {
    // The worker is created on the calling thread and then handed to the upload thread, where it
    // becomes the parent of the uploads.
    m_worker = m_thread->adopt(new KodoWorker);
}

ZQKodoUploadManager::~ZQKodoUploadManager() = default;

namespace {

// The parts of an upload token: the access key, the signature and the
// URL-safe Base64 of the policy, whose "scope" is the bucket, or the bucket
// and a key after a colon.
QStringList tokenParts(const QString& token) {
    const QStringList parts = token.split(QLatin1Char(':'));
    // Exactly three parts are required; any other number gives an empty list, which both readers
    // below treat as an unusable token. The signature is not checked.
    return parts.size() == 3 ? parts : QStringList();
}

} // namespace

QString ZQKodoUploadManager::accessKeyOf(const QString& token) {
    const QStringList parts = tokenParts(token);
    return parts.isEmpty() ? QString() : parts.first();
}

QString ZQKodoUploadManager::bucketOf(const QString& token) {
    const QStringList parts = tokenParts(token);
    if (parts.isEmpty())
        return {};
    // Strict decoding makes a damaged policy fail here; by default invalid characters are skipped
    // and the remainder would be decoded into something else.
    const QByteArray::FromBase64Result policy = QByteArray::fromBase64Encoding(
        parts.at(2).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!policy)
        return {};
    const QString scope = QJsonDocument::fromJson(*policy).object().value(QLatin1String("scope")).toString();
    // Takes the text before the first colon: "logs:a.zip" and "logs" both give "logs". A policy
    // that is not JSON or has no scope gives an empty bucket.
    return scope.section(QLatin1Char(':'), 0, 0);
}

void ZQKodoUploadManager::putFile(const QString& filePath, const QString& key, const QString& token,
                                  ZQKodoUploadOption option, Completion completion) {
    // Everything is captured by value, so the job does not refer back to the manager, and the
    // shared pointer keeps the host table alive. The file is opened only when the job runs and is
    // read during sending, so it must stay in place until the completion. The lambda is mutable so
    // that the option and completion can be moved out.
    m_thread->post([worker = m_worker, regions = m_regions, hosts = m_hosts, idle = m_idleTimeoutMs, filePath,
                    key, token, option = std::move(option), completion = std::move(completion)]() mutable {
        auto* kodo = static_cast<KodoWorker*>(worker.data());
        // If the worker is already gone, the job ends without calling the completion.
        if (!kodo)
            return;
        auto* upload = new KodoUpload(kodo, std::move(option), std::move(completion));
        // The upload may have finished with an error by the time this returns; it deletes itself,
        // so the pointer is not kept.
        upload->start(kodo->network(), regions, hosts, idle, filePath, key, token);
    });
}
