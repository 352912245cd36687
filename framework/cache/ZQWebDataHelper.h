#pragma once

#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DataBaseHelper;
class DatabaseManager;
struct ZQDatabaseError;
class ZQCacheDataSingleton;
class ZQQosSink;
class ZQWebCacheInfoModel;

// The web-cache index: which downloaded files lie in the cache data folder,
// under which relative path, and until when they may stay. One row per
// resource in the table "WebCacheForMathTB", keyed by the MD5 of the
// resource's local sub path, and a memory map of the same rows that is filled
// while a class runs. Every hit moves its row's expiry forward; the purge 60 s
// after the index starts deletes the rows and files not asked for during a
// whole time-out.
//
// Lookups come from the main thread, the downloaders' background work and
// the local server's connection threads, and must not wait for the database:
// besides the memory map, the index remembers the path of every row it has
// written or found (and forgets the rows it deletes), so a file is looked up
// in the table only once. A hit's expiry write is queued and not waited for;
// until it has run, later writes of the same key only change what it will
// write, so that a busy file queues one write, not one per request.
class ZQWebDataHelper : public QObject {
    Q_OBJECT
public:
    using Clock = ZQClock;
    static constexpr int PurgeDelayMs = 60000;
    static constexpr qint64 DefaultTimeoutSeconds = 86400;
    static constexpr const char* DataFolderName = "ZQWebCache";

    // The data folder is "ZQWebCache" in the caches folder given.
    ZQWebDataHelper(DatabaseManager& database, const ZQCacheDataSingleton& store, ZQQosSink& qos,
                    const QString& cachesDirectory, ZQTimerSource& timers = ZQTimerSource::system(),
                    Clock clock = &systemClock);
    ~ZQWebDataHelper() override;

    // The program's index.
    static ZQWebDataHelper& shareWebData();
    static qint64 systemClock();

    // The first call schedules the purge, 60 s later; later calls do nothing.
    void ensureStarted();

    QString cachesDirectory() const { return m_cachesDirectory; }
    QString dataDirectory() const { return m_dataDirectory; }

    // The full path of a cached file, found by URL or by local sub path, whose
    // row's expiry the hit moves forward. A row whose file is gone, or whose
    // path leads outside the data folder, is deleted and finds nothing.
    std::optional<QString> zq_filePathWithUrl(const QUrl& url);
    std::optional<QString> zq_filePathWithLocalSubPath(const QString& subPath);

    // Records the relative path under its key with a fresh expiry.
    void zq_updateWebCacheInfoWithFilePath(const QString& fullPath, const QString& relativePath);
    // Writes the row {key, relative path, fresh expiry}; nothing when either is empty.
    void updateDataWithMd5Key(const QString& key, const QString& relativePath);
    // Now plus the time-out (a day without configuration), seconds since 1970.
    double zq_expireTime() const;
    // The text a row keeps of its expiry: the number's shortest decimal form.
    static QString expireText(double seconds);
    // The full path of a key: memory map first, else one lookup in the table;
    // the file is not looked for.
    std::optional<QString> filePathForKey(const QString& key);

    // Puts every row into the memory map; `done` runs after, on the main thread.
    void readDataToDic(std::function<void()> done = {});
    void clearDicData();
    QHash<QString, QString> dataDicM() const;
    // Schedules the purge.
    void filterData();
    // Deletes the rows (and their files) that expired before now.
    void filterCacheData(const QList<std::shared_ptr<const ZQWebCacheInfoModel>>& rows);
    void clearWebCacheTable();
    // Deletes the row of the key; `finish` (optional) runs on the main thread.
    void removeRow(const QString& key,
                   std::function<void(bool success, const ZQDatabaseError& error)> finish = {});

    std::shared_ptr<DataBaseHelper> dataHelper();

Q_SIGNALS:
    // The purge has deleted what expired (or found nothing to do).
    void purged(int removedRows);

private:
    struct Pending;
    class PendingWrite;

    // The relative path of a key: memory map, then queued writes, then the table.
    std::optional<QString> relativePathForKey(const QString& key);
    // Queues the row's write, or changes the one queued already.
    void queueWrite(const QString& key, const QString& relativePath);
    void purge();

    DatabaseManager& m_database;
    const ZQCacheDataSingleton& m_store;
    ZQQosSink& m_qos;
    const QString m_cachesDirectory;
    const QString m_dataDirectory;
    ZQTimerSource& m_timers;
    Clock m_clock;
    bool m_started = false;

    std::once_flag m_helperMade;
    std::shared_ptr<DataBaseHelper> m_helper;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_dataDicM;
    QHash<QString, QString> m_knownRows;
    std::shared_ptr<Pending> m_pending;
};
