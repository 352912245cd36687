#pragma once

#include "ZQCacheManager.h"

#include <QHash>
#include <functional>

// Pre-loads the resources of one recorded lesson for its replay: asks the
// configuration, then the lesson's resource list, downloads what the cache
// lacks and reports its progress. Used on the main thread.
class ZQCacheForReplayManager : public QObject, public ZQFileDownloaderDelegate {
    Q_OBJECT
public:
    using Progress = std::function<void(double progress)>;

    explicit ZQCacheForReplayManager(ZQCacheManagerServices services, QObject* parent = nullptr);
    ~ZQCacheForReplayManager() override;

    // The program's replay cache manager.
    static ZQCacheForReplayManager& shareReplayCacheManager();

    // Takes the lesson and reports 1.0 at once; it downloads nothing and keeps
    // no progress block.
    void startDownloadWithClassroomId(const QString& classroomId, const Progress& downloadProgress);
    // The configuration request: an object answer configures the store and
    // the domain map, then the lesson's list is asked for.
    void getConfig();
    // The lesson's resource list, {"userId", "subject", "classroomId"}.
    void getReplayRes();
    // Queues the files of a list (none: the lesson is finished) and starts them.
    void configureCacheData(const std::optional<QJsonArray>& list);
    void startDownloadTasks();
    void finishCurrentDownload();
    bool finishDownloadWithClassRoomId(const QString& classroomId) const;
    void stopDownload();
    void cancleTasksAndClean();
    void enterFore();
    void enterBackgound();

    QString classroomId() const { return m_classroomId; }
    double progress() const { return m_progress; }
    QList<std::shared_ptr<ZQCacheFileModel>> tasks() const { return m_tasks; }
    LocalPath::Domains configDomains() const { return m_configDomains; }

    // ZQFileDownloaderDelegate
    void downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item, const QString& file) override;
    void downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                               const ZQCacheDownloadError& error) override;

Q_SIGNALS:
    // The tasks of a list were queued and started.
    void tasksStarted(int count);
    // A task ended or was found cached.
    void taskJudged(const QString& url);

private:
    ZQFileDownloader& ensureDownloader();
    void tryAddFile(const QJsonObject& file);
    void downloadableWithUrl(const QString& url, std::function<void(bool)> completion);
    void judgeFinish(const std::shared_ptr<ZQCacheFileModel>& task);

    ZQCacheManagerServices m_services;
    QString m_classroomId;
    Progress m_downloadProgress;
    double m_progress = 0;
    qsizetype m_totalTasks = 0;
    QList<std::shared_ptr<ZQCacheFileModel>> m_tasks;
    QHash<QString, std::shared_ptr<ZQCacheFileModel>> m_filterDownloadTasks;
    QHash<QString, bool> m_finishReplayClassRooms;
    LocalPath::Domains m_configDomains;
    QPointer<ZQFileDownloader> m_downloader;
};
