#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

struct ZQCachePartFile;
class QNetworkAccessManager;
class QNetworkReply;
class ZQCacheFileModel;
class ZQFileManager;

// Why a download of the cache ended without a file.
struct ZQCacheDownloadError {
    // The download was cancelled.
    static constexpr int Cancelled = -999;
    // The transfer failed (no answer, broken connection, ...).
    static constexpr int TransferFailed = -1;
    // Otherwise the code is the HTTP status of an answer outside 200-299.
    int code = 0;
    QString message;
};

// Told how each download of a downloader ended.
class ZQFileDownloaderDelegate {
public:
    virtual ~ZQFileDownloaderDelegate() = default;
    virtual void downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item,
                                         const QString& file) = 0;
    virtual void downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                                       const ZQCacheDownloadError& error) = 0;
};

// Downloads the cache's items (http and https only) into
// "WebCacheDownloadTmp/<MD5 of the URL>/". Each download writes a file of its
// own there and renames it to the response's suggested name (its last
// segment) only when it ended with a 2xx answer and every byte reached the
// disk, so two downloads of one URL never write into the same file. The
// item then places its file in the cache and the delegate hears of it. Used
// on the main thread.
class ZQFileDownloader : public QObject {
    Q_OBJECT
public:
    // The delegate is held weakly when it is a QObject.
    ZQFileDownloader(ZQFileDownloaderDelegate* delegate, ZQFileManager& files, QObject* parent = nullptr);
    ~ZQFileDownloader() override;

    QString cachesPath() const { return m_cachesPath; }
    // Makes the download folder when it is missing.
    void ready();
    // The download folder's sub-folder of the name, made when missing.
    QString makeDirectory(const QString& name);

    void downloadItem(const std::shared_ptr<ZQCacheFileModel>& item);
    // Every running download ends as cancelled.
    void cancelAllTasks();
    int runningTasks() const;

private:
    void finish(QNetworkReply* reply, const std::shared_ptr<ZQCacheFileModel>& item,
                const std::shared_ptr<ZQCachePartFile>& part, const QString& folder);
    QNetworkAccessManager& sessionManager();

    QPointer<QObject> m_delegateObject;
    ZQFileDownloaderDelegate* m_delegate;
    bool m_delegateIsObject;
    ZQFileManager& m_files;
    QString m_cachesPath;
    QNetworkAccessManager* m_session = nullptr;
    QList<QPointer<QNetworkReply>> m_tasks;
};
