#include "ZQFileDownloader.h"

#include "cache/ZQFileManager.h"
#include "cache/ZQSuggestedFileName.h"
#include "cache/config/ZQCacheFileModel.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <cstdio>

Q_LOGGING_CATEGORY(lcCacheDownloader, "tandeo.cache.downloader")

ZQFileDownloader::ZQFileDownloader(ZQFileDownloaderDelegate* delegate, ZQFileManager& files, QObject* parent)
    : QObject(parent)
    , m_delegateObject(dynamic_cast<QObject*>(delegate))
    , m_delegate(delegate)
    , m_delegateIsObject(m_delegateObject != nullptr)
    , m_files(files) {
    ready();
}

ZQFileDownloader::~ZQFileDownloader() {
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_tasks)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void ZQFileDownloader::ready() {
    m_cachesPath = m_files.downloadTemporaryPath();
    ZQFileManager::createDirectoryAt(m_cachesPath);
}

QString ZQFileDownloader::makeDirectory(const QString& name) {
    const QString path = QDir(m_cachesPath).filePath(name);
    ZQFileManager::createDirectoryAt(path);
    return path;
}

QNetworkAccessManager& ZQFileDownloader::sessionManager() {
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    return *m_session;
}

int ZQFileDownloader::runningTasks() const {
    int running = 0;
    for (const QPointer<QNetworkReply>& reply : m_tasks)
        running += reply && reply->isRunning();
    return running;
}

void ZQFileDownloader::downloadItem(const std::shared_ptr<ZQCacheFileModel>& item) {
    if (!item)
        return;
    const QString folder = makeDirectory(MD5::md5(item->url()));
    auto part = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("XXXXXX.part")));
    if (!part->open()) {
        qCWarning(lcCacheDownloader) << "cannot make a file for the download of" << item->url();
        return;
    }
    QNetworkReply* reply = sessionManager().get(QNetworkRequest(QUrl(item->url())));
    m_tasks.append(reply);
    connect(reply, &QNetworkReply::readyRead, this, [reply, part] { part->write(reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, item, part, folder] { finish(reply, item, part, folder); });
}

void ZQFileDownloader::cancelAllTasks() {
    const QList<QPointer<QNetworkReply>> running = m_tasks;
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply)
            reply->abort();
    }
}

void ZQFileDownloader::finish(QNetworkReply* reply, const std::shared_ptr<ZQCacheFileModel>& item,
                              const std::shared_ptr<QTemporaryFile>& part, const QString& folder) {
    reply->deleteLater();
    m_tasks.removeAll(reply);
    m_tasks.removeAll(nullptr);
    std::optional<ZQCacheDownloadError> error;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        error = ZQCacheDownloadError{ZQCacheDownloadError::Cancelled, reply->errorString()};
    else if (status != 0 && (status < 200 || status > 299))
        // An error page is never placed in the cache.
        error = ZQCacheDownloadError{status, reply->errorString()};
    else if (reply->error() != QNetworkReply::NoError)
        error = ZQCacheDownloadError{ZQCacheDownloadError::TransferFailed, reply->errorString()};

    std::optional<QString> file;
    if (!error) {
        part->write(reply->readAll());
        const QString target =
            QDir(folder).filePath(ZQSuggestedFileName::lastSegment(ZQSuggestedFileName::of(*reply)));
        if (part->flush() && std::rename(QFile::encodeName(part->fileName()).constData(),
                                         QFile::encodeName(target).constData()) == 0) {
            part->setAutoRemove(false);
            file = target;
        } else {
            error = ZQCacheDownloadError{ZQCacheDownloadError::TransferFailed,
                                         QStringLiteral("cannot keep the downloaded file")};
        }
    }
    item->itemLoaded();
    item->loadfinished(m_files, file, error.has_value());
    if (m_delegateIsObject && !m_delegateObject)
        return;
    if (!m_delegate)
        return;
    if (error)
        m_delegate->downloadItemDidFailed(item, *error);
    else
        m_delegate->downloadItemDidFinished(item, *file);
}
