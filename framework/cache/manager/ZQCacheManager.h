#pragma once

#include "ZQFileDownloader.h"
#include "cache/ZQLocalPath.h"
#include "cache/config/ZQWebDataPollingTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <memory>

class ZQCacheDataSingleton;
class ZQCacheFileModel;
class ZQFileManager;
class ZQQosSink;
class ZQRequestManager;
class ZQUserManager;
class ZQWebDataHelper;

// What the cache managers work with.
struct ZQCacheManagerServices {
    ZQRequestManager& sender;
    const ZQUserManager& user;
    ZQCacheDataSingleton& store;
    ZQWebDataHelper& index;
    ZQFileManager& files;
    ZQQosSink& qos;
    ZQTimerSource& timers = ZQTimerSource::system();
};

// Keeps the platform's courseware downloaded ahead of use: fetches the
// resource list (once, and then periodically), skips what the index holds,
// downloads the rest and places it in the cache. Nothing downloads while a
// class runs: entering a class cancels the downloads, which stay queued, and
// leaving resumes them. Used on the main thread.
class ZQCacheManager : public QObject, public ZQWebPollingTaskDelegate, public ZQFileDownloaderDelegate {
    Q_OBJECT
public:
    static constexpr int PollRetryDelayMs = 5000;
    // Consecutive failed list requests that end a burst of retries, and the
    // attempts an item gets.
    static constexpr int MaxTries = 3;

    explicit ZQCacheManager(ZQCacheManagerServices services, QObject* parent = nullptr);
    ~ZQCacheManager() override;

    void setupConfigDomains(const LocalPath::Domains& domains);
    // Entering: records "ENTER_ROOM_STOP_DOWNLOAD", loads the index into its
    // memory map and stops downloading. Leaving: empties the memory map and
    // resumes, with a new list when `downloadNewRes`.
    void enterClass(bool entering, bool downloadNewRes);
    // Yes: queued items download again. No: running downloads are cancelled.
    void startDownloadRes(bool start);
    void outOfClassDownloadNewRes(bool downloadNewRes);
    void startCacheDataPolling();
    void stopCacheDataPolling();
    void clean();
    // One resource-list request; asking for it makes the polling task.
    void getNewCacheRes();
    // Turns a resource list into queued (and, out of class, downloading) items.
    void configureCacheData(const QJsonArray& list);
    // Every queued item downloads again.
    void reStartLoading();

    bool startDownload() const { return m_startDownload; }
    QList<std::shared_ptr<ZQCacheFileModel>> filesInQueue() const;
    bool hasQueued(const QString& url) const;
    ZQWebDataPollingTask* pollingTask() const { return m_pollingTask; }
    ZQFileDownloader* downloader() const { return m_downloader; }

    // ZQWebPollingTaskDelegate
    void webTaskof(const QString& taskName, const QVariant& result,
                   const std::optional<ZQRequestError>& error) override;
    // ZQFileDownloaderDelegate
    void downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item, const QString& file) override;
    void downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                               const ZQCacheDownloadError& error) override;

Q_SIGNALS:
    // An answer of the resource list was taken (or failed) and acted upon.
    void listAnswered(bool failed);
    // A file of a list was found downloadable and queued.
    void itemQueued(const QString& url);

private:
    ZQWebDataPollingTask& ensurePollingTask();
    ZQFileDownloader& ensureDownloader();
    void dealWithCacheData(const QVariant& result, const std::optional<ZQRequestError>& error);
    // A non-empty list replaces the queue; anything else changes nothing.
    bool refreshWith(const QVariant& result);
    void cleanTasksInQueue();
    void tryAddFile(const QJsonObject& file);
    void downloadableWithUrl(const QString& url, std::function<void(bool)> completion);
    void addFileToQueue(const std::shared_ptr<ZQCacheFileModel>& item);
    void recordResourceEvent(const QString& kind, const QJsonObject& params = {});

    ZQCacheManagerServices m_services;
    bool m_startDownload = true;
    mutable QMutex m_lock;
    QList<std::shared_ptr<ZQCacheFileModel>> m_filesInQueue;
    QHash<QString, std::shared_ptr<ZQCacheFileModel>> m_filterDownloadTasks;
    QPointer<ZQFileDownloader> m_downloader;
    QPointer<ZQWebDataPollingTask> m_pollingTask;
    LocalPath::Domains m_configDomains;
    int m_tryCount = 0;
    int m_outClassTryCount = 0;
};
