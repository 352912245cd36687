/*
 * Keeps the web-cache index: rows that map the MD5 of a local sub path to a file's relative path
 * and expiry time, stored in the database with maps in memory in front of it. A lookup tries
 * memory, then the database, checks the file on disk and renews the expiry through a queued write.
 * Several writes of one row that are still waiting merge into one. A delayed purge removes expired
 * rows with their files. The maps and the waiting rows have separate mutexes, and neither is held
 * while the database is called.
 */
#include "ZQWebDataHelper.h"

#include "ZQLocalPath.h"
#include "config/ZQCacheDataSingleton.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQWebCacheInfoModel.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/process/ZQSharedObject.h"
#include "ui/ZQStringHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcWebCache, "tandeo.cache.index")

namespace {
// Asked at every hit, from the server's threads: a plain stat is the cheapest.
bool isRegularFile(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

// Rows whose write is queued and has not run yet, by key. A queued write takes
// its row's latest values when it runs; a row written again before that only
// changes those values.
struct ZQWebDataHelper::Pending {
    struct Row {
        // Identifies the queued write that owns this row; it is only compared, never followed.
        const void* write = nullptr;
        QString filePath;
        // Seconds since 1970; written as text when the write runs.
        double expireTime = 0;
    };
    QMutex mutex;
    QHash<QString, Row> rows;
};

// Carries just the key and reads the values when it runs. Sharing Pending keeps the rows alive
// even if the helper is destroyed while writes are still queued.
class ZQWebDataHelper::PendingWrite : public ZQDatabaseRecord {
public:
    PendingWrite(std::shared_ptr<Pending> pending, QString key)
        : m_pending(std::move(pending))
        , m_key(std::move(key)) {}

    // Runs on the database queue: writes the row's values as they are now,
    // unless the row was deleted (or written anew) since this write was queued.
    bool updateWithDB(ZQDatabase& db, const QString& tableName) const override {
        ZQWebCacheInfoModel row;
        {
            QMutexLocker locker(&m_pending->mutex);
            const auto it = m_pending->rows.constFind(m_key);
            // Suppose write A is queued, the row is removed, and write B is then queued for the
            // same key: A finds B's pointer here and leaves the row to B. Having nothing to write
            // counts as success.
            if (it == m_pending->rows.constEnd() || it->write != this)
                return true;
            row.urlPathMd5Key = m_key;
            row.filePath = it->filePath;
            row.expireTime = ZQWebDataHelper::expireText(it->expireTime);
            // Taken out before the database is touched, so a hit arriving during the write queues
            // a new one instead of changing values already copied. The lock ends here too, so
            // lookups don't wait for the disk.
            m_pending->rows.erase(it);
        }
        return row.updateWithDB(db, tableName);
    }

private:
    std::shared_ptr<Pending> m_pending;
    QString m_key;
};

// The caches path is cleaned because LocalPath::inside compares against a clean root.
// m_dataDirectory is built from m_cachesDirectory, so it must stay declared after it.
ZQWebDataHelper::ZQWebDataHelper(DatabaseManager& database, const ZQCacheDataSingleton& store, ZQQosSink& qos,
                                 const QString& cachesDirectory, ZQTimerSource& timers, Clock clock)
    : m_database(database)
    , m_store(store)
    , m_qos(qos)
    , m_cachesDirectory(QDir::cleanPath(cachesDirectory))
    , m_dataDirectory(QDir(m_cachesDirectory).filePath(QLatin1String(DataFolderName)))
    , m_timers(timers)
    , m_clock(std::move(clock))
    , m_pending(std::make_shared<Pending>()) {}

ZQWebDataHelper::~ZQWebDataHelper() = default;

ZQWebDataHelper& ZQWebDataHelper::shareWebData() {
    return ZQSharedObject<ZQWebDataHelper>::get();
}

qint64 ZQWebDataHelper::systemClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

void ZQWebDataHelper::ensureStarted() {
    if (m_started)
        return;
    m_started = true;
    filterData();
}

std::shared_ptr<DataBaseHelper> ZQWebDataHelper::dataHelper() {
    // Lookups come from several threads, and the first ones may arrive together; call_once lets
    // one of them make the helper while the others wait.
    std::call_once(m_helperMade, [this] { m_helper = m_database.getDBHelperForWebCache(); });
    return m_helper;
}

std::optional<QString> ZQWebDataHelper::zq_filePathWithUrl(const QUrl& url) {
    return zq_filePathWithLocalSubPath(LocalPath::zq_localWebPath(url, m_store.webCacheDomains()));
}

std::optional<QString> ZQWebDataHelper::relativePathForKey(const QString& key) {
    {
        QMutexLocker locker(&m_mutex);
        auto it = m_dataDicM.constFind(key);
        if (it != m_dataDicM.constEnd())
            return *it;
        it = m_knownRows.constFind(key);
        if (it != m_knownRows.constEnd())
            return *it;
    }
    std::optional<QString> found;
    dataHelper()->syncSearchDataWithTxt(key, [&](const ZQDatabaseRecordList& rows, const ZQDatabaseError&) {
        if (!rows.isEmpty())
            found = static_cast<const ZQWebCacheInfoModel&>(*rows.first()).filePath;
    });
    // Only hits are remembered; a key without a row asks the database again each time.
    if (found) {
        QMutexLocker locker(&m_mutex);
        m_knownRows.insert(key, *found);
    }
    return found;
}

std::optional<QString> ZQWebDataHelper::zq_filePathWithLocalSubPath(const QString& subPath) {
    if (subPath.isEmpty())
        return std::nullopt;
    const QString key = MD5::md5(subPath);
    const std::optional<QString> relative = relativePathForKey(key);
    if (!relative)
        return std::nullopt;
    const std::optional<QString> full = LocalPath::inside(m_dataDirectory, *relative);
    // Only the row is dropped here; whatever lies at the path stays untouched.
    if (!full || !isRegularFile(*full)) {
        if (!full)
            qCWarning(lcWebCache) << "a row leads outside the cache and is deleted:" << *relative;
        removeRow(key);
        return std::nullopt;
    }
    // The write below stores subPath as the row's path, so the map in memory must hold the same
    // value.
    if (*relative != subPath) {
        QMutexLocker locker(&m_mutex);
        m_knownRows.insert(key, subPath);
    }
    // Each hit moves the expiry forward, so a file expires one timeout after its last use, not
    // after its download.
    queueWrite(key, subPath);
    return full;
}

void ZQWebDataHelper::zq_updateWebCacheInfoWithFilePath(const QString&, const QString& relativePath) {
    // The full path is not needed: rows hold relative paths, and the key is made just as a lookup
    // makes it.
    updateDataWithMd5Key(MD5::md5(relativePath), relativePath);
}

QString ZQWebDataHelper::expireText(double seconds) {
    // Gives the fewest digits that read back as the same number, without an exponent: 1060.5
    // becomes "1060.5".
    return QString::number(seconds, 'f', QLocale::FloatingPointShortest);
}

double ZQWebDataHelper::zq_expireTime() const {
    // A timeout of zero or less falls back to the default. With the clock at 1000500 ms and a
    // timeout of 60 s, the result is 1060.5.
    qint64 timeout = m_store.resTimeout();
    if (timeout < 1)
        timeout = DefaultTimeoutSeconds;
    return double(m_clock()) / 1000.0 + double(timeout);
}

void ZQWebDataHelper::updateDataWithMd5Key(const QString& key, const QString& relativePath) {
    if (key.isEmpty() || relativePath.isEmpty())
        return;
    {
        // Memory is updated first, so a lookup finds the row before its queued write has run.
        QMutexLocker locker(&m_mutex);
        m_knownRows.insert(key, relativePath);
    }
    queueWrite(key, relativePath);
}

void ZQWebDataHelper::queueWrite(const QString& key, const QString& relativePath) {
    const double expireTime = zq_expireTime();
    std::shared_ptr<PendingWrite> write;
    {
        QMutexLocker locker(&m_pending->mutex);
        Pending::Row& row = m_pending->rows[key];
        row.filePath = relativePath;
        row.expireTime = expireTime;
        // A write is already waiting and will pick up the values just set: three quick hits cost
        // one database write, carrying the third one's expiry.
        if (row.write)
            return;
        write = std::make_shared<PendingWrite>(m_pending, key);
        row.write = write.get();
    }
    dataHelper()->asyncUpdateData(write, [key](bool success, const ZQDatabaseError& error) {
        if (!success)
            qCWarning(lcWebCache) << "cannot write the row" << key << error.code << error.message;
    });
}

void ZQWebDataHelper::removeRow(const QString& key,
                                std::function<void(bool, const ZQDatabaseError&)> finish) {
    {
        QMutexLocker locker(&m_mutex);
        m_knownRows.remove(key);
    }
    {
        // Forgetting the waiting values turns an already queued write into a no-op, so it cannot
        // bring the row back.
        QMutexLocker locker(&m_pending->mutex);
        m_pending->rows.remove(key);
    }
    auto row = std::make_shared<ZQWebCacheInfoModel>();
    row->urlPathMd5Key = key;
    dataHelper()->asyncRemoveData(row, std::move(finish));
}

// Unlike a lookup by sub path, this neither checks that the file exists nor renews its expiry.
std::optional<QString> ZQWebDataHelper::filePathForKey(const QString& key) {
    const std::optional<QString> relative = relativePathForKey(key);
    if (!relative)
        return std::nullopt;
    return LocalPath::inside(m_dataDirectory, *relative);
}

void ZQWebDataHelper::readDataToDic(std::function<void()> done) {
    QPointer<ZQWebDataHelper> self(this);
    dataHelper()->asyncReadData([self, done](const ZQDatabaseRecordList& rows, const ZQDatabaseError& error) {
        if (!self)
            return;
        // A failed read leaves the map as it was, and `done` still runs.
        if (error.code == 0) {
            QMutexLocker locker(&self->m_mutex);
            for (const ZQDatabaseRecordPtr& record : rows) {
                const auto& row = static_cast<const ZQWebCacheInfoModel&>(*record);
                self->m_dataDicM.insert(row.urlPathMd5Key, row.filePath);
            }
        }
        if (done)
            done();
    });
}

void ZQWebDataHelper::clearDicData() {
    QMutexLocker locker(&m_mutex);
    m_dataDicM.clear();
}

QHash<QString, QString> ZQWebDataHelper::dataDicM() const {
    QMutexLocker locker(&m_mutex);
    return m_dataDicM;
}

void ZQWebDataHelper::filterData() {
    m_timers.start(this, PurgeDelayMs, false, [this] { purge(); });
}

void ZQWebDataHelper::purge() {
    m_qos.recordEvent(
        ZQResourceLocalEvent::initEventForWebResLocal(m_qos.context(), QStringLiteral("CLEAR_CACHE")));
    QPointer<ZQWebDataHelper> self(this);
    dataHelper()->asyncReadData([self](const ZQDatabaseRecordList& rows, const ZQDatabaseError& error) {
        if (!self)
            return;
        // A failed read still emits the signal, with 0, so a listener is not left waiting.
        if (error.code != 0) {
            emit self->purged(0);
            return;
        }
        QList<std::shared_ptr<const ZQWebCacheInfoModel>> models;
        for (const ZQDatabaseRecordPtr& record : rows)
            models << std::static_pointer_cast<const ZQWebCacheInfoModel>(record);
        self->filterCacheData(models);
    });
}

void ZQWebDataHelper::filterCacheData(const QList<std::shared_ptr<const ZQWebCacheInfoModel>>& rows) {
    const double now = double(m_clock()) / 1000.0;
    int removed = 0;
    // At 2000.0 seconds a row with "1999.5" goes and one with "2000" stays. The count is of rows,
    // whether or not a file was there to delete.
    for (const auto& row : rows) {
        // A text that is no number reads 0, long past.
        if (row->expireTime.toDouble() >= now)
            continue;
        removeRow(row->urlPathMd5Key);
        ++removed;
        // Only the row goes when its path leads outside the data folder.
        const std::optional<QString> file = LocalPath::inside(m_dataDirectory, row->filePath);
        if (file && !QFileInfo(*file).isDir())
            QFile::remove(*file);
    }
    emit purged(removed);
}

void ZQWebDataHelper::clearWebCacheTable() {
    {
        // Lookups ask this map before the database, so entries left in it would go on answering
        // for cleared rows.
        QMutexLocker locker(&m_mutex);
        m_knownRows.clear();
    }
    dataHelper()->asyncClearDBTableWithTableName(QLatin1String(DatabaseManager::WebCacheTableName));
}
