/*
 * Downloads items over HTTP into part files and moves each complete one to its final name.
 * downloadItem opens a temporary file in a folder of the item's own, and the reply's signals write
 * to it as data arrives. Every end of a transfer, whether success, error or cancellation, passes
 * through finish, which sorts out the result, updates the item and then tells the delegate.
 * Replies are tracked in m_tasks so they can be cancelled together.
 */
#include "ZQFileDownloader.h"

#include "cache/ZQCachePartFile.h"
#include "cache/ZQFileManager.h"
#include "cache/ZQSuggestedFileName.h"
#include "cache/config/ZQCacheFileModel.h"
#include "cache/download/ZQCDWebAddress.h"
#include "platform/threading/ZQThreadCheck.h"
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
            // Disconnecting must come first: abort() can emit finished at once, and finish would
            // then edit m_tasks during this loop and call the delegate from a half-destroyed
            // object.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void ZQFileDownloader::ready() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_cachesPath = m_files.downloadTemporaryPath();
    ZQFileManager::createDirectoryAt(m_cachesPath);
}

QString ZQFileDownloader::makeDirectory(const QString& name) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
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
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    int running = 0;
    for (const QPointer<QNetworkReply>& reply : m_tasks)
        running += reply && reply->isRunning();
    return running;
}

void ZQFileDownloader::downloadItem(const std::shared_ptr<ZQCacheFileModel>& item) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!item)
        return;
    // This return and the one for a part file that cannot be opened happen before any request
    // exists, so the delegate hears nothing of them.
    if (!ZQCDWebAddress::isFetchable(QUrl(item->url()))) {
        qCWarning(lcCacheDownloader) << "only http and https addresses are downloaded:" << item->url();
        return;
    }
    // A folder named by the URL's MD5 keeps files with equal names from different URLs apart. The
    // random part name does the same for two downloads of one URL.
    const QString folder = makeDirectory(MD5::md5(item->url()));
    auto part = std::make_shared<ZQCachePartFile>(QDir(folder).filePath(QStringLiteral("XXXXXX.part")));
    if (!part->file.open()) {
        qCWarning(lcCacheDownloader) << "cannot make a file for the download of" << item->url();
        return;
    }
    QNetworkReply* reply = sessionManager().get(QNetworkRequest(QUrl(item->url())));
    m_tasks.append(reply);
    connect(reply, &QNetworkReply::readyRead, this, [reply, part] {
        if (!part->append(reply->readAll()))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, item, part, folder] { finish(reply, item, part, folder); });
}

void ZQFileDownloader::cancelAllTasks() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Iterates over a copy because abort() can run finish at once, which removes entries from
    // m_tasks.
    const QList<QPointer<QNetworkReply>> running = m_tasks;
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply)
            reply->abort();
    }
}

void ZQFileDownloader::finish(QNetworkReply* reply, const std::shared_ptr<ZQCacheFileModel>& item,
                              const std::shared_ptr<ZQCachePartFile>& part, const QString& folder) {
    reply->deleteLater();
    m_tasks.removeAll(reply);
    m_tasks.removeAll(nullptr);
    std::optional<ZQCacheDownloadError> error;
    // Stays 0 when no HTTP answer came, for example on a refused connection; the reply's own error
    // then decides. A 404 answer becomes an error with code 404.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A write that failed aborted the reply; that is no cancellation.
    if (part->failed) {
        error = ZQCacheDownloadError{ZQCacheDownloadError::TransferFailed,
                                     QStringLiteral("cannot write the downloaded file: ") +
                                         part->file.errorString()};
        qCWarning(lcCacheDownloader).noquote() << error->message << item->url();
    } else if (reply->error() == QNetworkReply::OperationCanceledError)
        error = ZQCacheDownloadError{ZQCacheDownloadError::Cancelled, reply->errorString()};
    else if (status != 0 && (status < 200 || status > 299))
        // An error page is never placed in the cache.
        error = ZQCacheDownloadError{status, reply->errorString()};
    else if (reply->error() != QNetworkReply::NoError)
        error = ZQCacheDownloadError{ZQCacheDownloadError::TransferFailed, reply->errorString()};

    std::optional<QString> file;
    if (!error) {
        const QString target =
            QDir(folder).filePath(ZQSuggestedFileName::lastSegment(ZQSuggestedFileName::of(*reply)));
        // Order matters: the last bytes are appended and flushed before the rename, so the final
        // name never shows a file with data still in the buffer. Both names lie in one folder, so
        // no data is copied.
        if (part->append(reply->readAll()) && part->file.flush() &&
            std::rename(QFile::encodeName(part->file.fileName()).constData(),
                        QFile::encodeName(target).constData()) == 0) {
            // The data now lives under the target name, so the temporary file's automatic removal
            // is switched off.
            part->file.setAutoRemove(false);
            file = target;
        } else {
            error = ZQCacheDownloadError{ZQCacheDownloadError::TransferFailed,
                                         QStringLiteral("cannot keep the downloaded file")};
        }
    }
    if (!file)
        part->file.remove();
    // Both updates come before the delegate is told, because ZQCacheManager reads loadTimes() in
    // its failure handler to decide on a retry.
    item->itemLoaded();
    item->loadfinished(m_files, file, error.has_value());
    // A delegate that is a QObject may have been destroyed during the transfer, leaving m_delegate
    // dangling; m_delegateObject tells. Other delegates cannot be tracked this way and must
    // outlive the downloads.
    if (m_delegateIsObject && !m_delegateObject)
        return;
    if (!m_delegate)
        return;
    if (error)
        m_delegate->downloadItemDidFailed(item, *error);
    else
        m_delegate->downloadItemDidFinished(item, *file);
}
