#include "ZQKodoUploadManager.h"

#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcKodo, "tandeo.storage.kodo")

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Why the host cannot take uploads; empty when it can.
QString hostProblem(const QUrl& host) {
    const QString scheme = host.scheme().toLower();
    if (!host.isValid() || host.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("the upload host \"%1\" is no http or https URL").arg(host.toString());
    if (scheme == QLatin1String("http") && !isLoopbackHost(host.host()))
        return QStringLiteral("plain http is only allowed to loopback hosts: %1").arg(host.toString());
    return {};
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
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void start(QNetworkAccessManager& network, const QUrl& host, int idleTimeoutMs, const QString& filePath,
               const QString& key, const QString& token) {
        m_key = key;
        if (const QString problem = hostProblem(host); !problem.isEmpty())
            return finish({0, problem, false}, {});
        auto* file = new QFile(filePath);
        if (filePath.isEmpty() || !QFileInfo(filePath).isFile() || !file->open(QIODevice::ReadOnly)) {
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
        filePart.setBodyDevice(file);
        file->setParent(form);
        form->append(filePart);

        QNetworkRequest request(host);
        request.setTransferTimeout(idleTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        m_reply = network.post(request, form);
        form->setParent(m_reply);
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (askedToCancel())
                return;
            if (m_option.progress && total > 0)
                m_option.progress(m_key, double(sent) / double(total));
        });
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { askedToCancel(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

private:
    static QHttpPart textPart(const char* name, const QByteArray& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(value);
        return part;
    }

    bool askedToCancel() {
        if (!m_cancelled && m_option.cancellationSignal && m_option.cancellationSignal()) {
            m_cancelled = true;
            if (m_reply)
                m_reply->abort();
        }
        return m_cancelled;
    }

    void onFinished() {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        ZQKodoResponseInfo info;
        info.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        info.cancelled = m_cancelled;
        const QByteArray body = reply->readAll();
        const QJsonDocument json = QJsonDocument::fromJson(body);
        const QVariantMap response = json.isObject() ? json.object().toVariantMap() : QVariantMap();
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
        if (m_completion)
            m_completion(info, m_key, response);
        deleteLater();
    }

    ZQKodoUploadOption m_option;
    ZQKodoUploadManager::Completion m_completion;
    QString m_key;
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};

class KodoWorker : public QObject {
public:
    QNetworkAccessManager& network() {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        return *m_network;
    }

private:
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace

ZQKodoUploadManager::ZQKodoUploadManager(QUrl uploadHost, int idleTimeoutMs)
    : m_uploadHost(std::move(uploadHost))
    , m_idleTimeoutMs(idleTimeoutMs)
    , m_thread(std::make_unique<ZQWorkerThread>(QStringLiteral("kodo upload"))) {
    m_worker = m_thread->adopt(new KodoWorker);
}

ZQKodoUploadManager::~ZQKodoUploadManager() = default;

QUrl ZQKodoUploadManager::configuredUploadHost() {
    return QUrl(ZQSettings::shared().hostBase(ZQSettings::KodoUploadHost));
}

void ZQKodoUploadManager::putFile(const QString& filePath, const QString& key, const QString& token,
                                  ZQKodoUploadOption option, Completion completion) {
    m_thread->post([worker = m_worker, host = m_uploadHost, idle = m_idleTimeoutMs, filePath, key, token,
                    option = std::move(option), completion = std::move(completion)]() mutable {
        auto* kodo = static_cast<KodoWorker*>(worker.data());
        if (!kodo)
            return;
        auto* upload = new KodoUpload(kodo, std::move(option), std::move(completion));
        upload->start(kodo->network(), host, idle, filePath, key, token);
    });
}
