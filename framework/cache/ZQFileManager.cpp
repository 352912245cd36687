/*
 * Places downloads in the cache data folder and records each one in the index, which also supplies
 * the folder paths. A plain file is moved in during the call. An archive is unpacked on a pooled
 * thread into a staging folder, its files are moved to their places as one group and then
 * recorded, and only after that does the archive itself take the plain-file route. Relative paths
 * are resolved through LocalPath::inside before a file is moved, and a row is written only once
 * its file is in place.
 */
#include "ZQFileManager.h"

#include "ZQLocalPath.h"
#include "ZQWebDataHelper.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQWorkerThread.h"
#include "platform/zip/ZQZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cstdio>

Q_LOGGING_CATEGORY(lcCacheFiles, "tandeo.cache.files")

QString ZQFileManager::cachesDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QDir::tempPath() : base;
}

QString ZQFileManager::dataDirectory() {
    return QDir(cachesDirectory()).filePath(QLatin1String(ZQWebDataHelper::DataFolderName));
}

QString ZQFileManager::logsPath() {
    return QDir(cachesDirectory()).filePath(QLatin1String(LogsFolderName));
}

bool ZQFileManager::createDirectoryAt(const QString& path) {
    // A plain file at the path also answers yes, which is why roomFor looks for files in the way
    // before an archive's moves rely on this.
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkpath(path);
}

bool ZQFileManager::isDirectory(const QString& path) {
    return QFileInfo(path).isDir();
}

ZQFileManager::ZQFileManager(ZQWebDataHelper& index, ZQQosSink& qos, QObject* parent)
    : QObject(parent)
    , m_index(index)
    , m_qos(qos) {}

QString ZQFileManager::dataPath() const {
    return m_index.dataDirectory();
}

QString ZQFileManager::downloadTemporaryPath() const {
    return QDir(m_index.cachesDirectory()).filePath(QLatin1String(DownloadFolderName));
}

void ZQFileManager::recordResourceEvent(const QString& kind, const QJsonObject& params) {
    m_qos.recordEvent(ZQResourceLocalEvent::initEventForWebResLocal(m_qos.context(), kind, params));
}

void ZQFileManager::saveFileAt(const QString& file, const QString& relativePath, bool decompress, Done done) {
    if (decompress) {
        unzipFileAt(file, relativePath, std::move(done));
        return;
    }
    // A plain move is over before this returns, so `done` runs inside the call; for an archive it
    // runs later, after the background work.
    const bool placed = moveFileAt(file, relativePath);
    if (done)
        done(placed);
}

bool ZQFileManager::moveFileAt(const QString& file, const QString& relativePath) {
    const std::optional<QString> full = LocalPath::inside(dataPath(), relativePath);
    if (!full) {
        qCWarning(lcCacheFiles) << "a download would lie outside the cache and is deleted:" << relativePath;
        QFile::remove(file);
        return false;
    }
    // The file already in the cache wins here, unlike an archive's entries, which replace what
    // lies at their targets.
    if (QFileInfo::exists(*full)) {
        updateWebCacheDBInfoWithFilePath(*full, relativePath);
        QFile::remove(file);
        return true;
    }
    // QFile::rename makes no folders, so the parents must exist first. A failure to make them is
    // not checked here because it shows up as a failed rename.
    createDirectoryAt(QFileInfo(*full).absolutePath());
    if (!QFile::rename(file, *full)) {
        qCWarning(lcCacheFiles) << "cannot move a download into the cache:" << relativePath;
        QFile::remove(file);
        return false;
    }
    // Recorded last: a lookup that finds a row without a regular file deletes the row.
    updateWebCacheDBInfoWithFilePath(*full, relativePath);
    return true;
}

namespace {

// Whether every folder from the root down to the target's parent is a folder
// or can be made one: a file in the way would stop the move midway.
bool roomFor(const QString& root, const QString& target) {
    // With root "/c/d" and target "/c/d/a/b/x.js" this checks "/c/d/a/b" and "/c/d/a", then stops
    // at "/c/d". Comparing lengths is enough only because the target is known to lie inside the
    // root.
    for (QString folder = QFileInfo(target).absolutePath(); folder.size() > root.size();
         folder = QFileInfo(folder).absolutePath()) {
        const QFileInfo place(folder);
        if (place.exists() && !place.isDir())
            return false;
    }
    return !QFileInfo(target).isDir();
}

// Unlike QFile::rename, this replaces an existing file and never falls back to copying, so both
// paths must be on one file system. The staging folder lies inside the data folder for that
// reason.
bool renamed(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves staged files to their places, all of them or none: a file that was
// replaced waits in `spare` until every move went well, and comes back when
// one fails.
class Placing {
public:
    explicit Placing(QString spare)
        : m_spare(std::move(spare)) {}

    bool move(const QString& staged, const QString& target) {
        Done done{staged, target, QString()};
        if (QFileInfo::exists(target)) {
            // The number of finished moves serves as the name, so parked files cannot collide:
            // with two moves done, the next replaced file waits as "2".
            done.replaced = QDir(m_spare).filePath(QString::number(m_done.size()));
            if (!renamed(target, done.replaced))
                return false;
        }
        // This move is not in m_done yet, so undo() would not know of it; the replaced file has to
        // be put back right here.
        if (!ZQFileManager::createDirectoryAt(QFileInfo(target).absolutePath()) || !renamed(staged, target)) {
            if (!done.replaced.isEmpty())
                renamed(done.replaced, target);
            return false;
        }
        m_done.append(done);
        return true;
    }

    void undo() {
        // Newest first matters if two moves share a target: the later one parked the earlier one's
        // file, which must return to the target before the earlier move is reversed.
        for (auto it = m_done.crbegin(); it != m_done.crend(); ++it) {
            renamed(it->target, it->staged);
            if (!it->replaced.isEmpty())
                renamed(it->replaced, it->target);
        }
        m_done.clear();
    }

private:
    struct Done {
        QString staged;
        QString target;
        QString replaced;
    };
    QString m_spare;
    QList<Done> m_done;
};

// Unpacks into a folder of its own in the data folder, then moves every file
// to its place and records it; nothing is placed unless every entry came out
// whole and every place took its file. An archive that declares more than the
// limits, or than the disk has free, is not unpacked at all.
bool unpackIntoCache(const QString& archive, const QString& dataPath, ZQWebDataHelper& index) {
    if (!ZQFileManager::createDirectoryAt(dataPath))
        return false;
    // Deleted with its contents on every return, which clears leftovers after a failure and the
    // replaced files after a success.
    QTemporaryDir staging(QDir(dataPath).filePath(QStringLiteral(".unzip-XXXXXX")));
    // Entries and replaced files get sibling folders, so no name in the archive can clash with a
    // parked file.
    const QString unpacked = QDir(staging.path()).filePath(QStringLiteral("files"));
    const QString spare = QDir(staging.path()).filePath(QStringLiteral("replaced"));
    if (!staging.isValid() || !QDir().mkpath(unpacked) || !QDir().mkpath(spare))
        return false;
    // A negative value means the free space is unknown, and then the fixed limit applies alone.
    // With 300 MB free, the limit is 300 MB instead of 1 GiB.
    const qint64 free = QStorageInfo(staging.path()).bytesAvailable();
    const ZQZipArchive::UnzipLimits limits{free < 0 ? ZQFileManager::MaxUnzippedBytes
                                                    : qMin(ZQFileManager::MaxUnzippedBytes, free),
                                           ZQFileManager::MaxUnzippedEntries};
    QString error;
    const std::optional<QStringList> files = ZQZipArchive::unzip(archive, unpacked, limits, &error);
    if (!files) {
        qCWarning(lcCacheFiles).noquote() << "cannot unpack" << archive << ":" << error;
        return false;
    }
    // All targets are checked before the first move, so a refused entry leaves the cache as it
    // was.
    QList<QPair<QString, QString>> moves;
    for (const QString& relative : *files) {
        const std::optional<QString> target = LocalPath::inside(dataPath, relative);
        if (!target || !roomFor(dataPath, *target)) {
            qCWarning(lcCacheFiles) << "an archive's file has no place in the cache:" << relative;
            return false;
        }
        moves.append({relative, *target});
    }
    Placing placing(spare);
    for (const auto& [relative, target] : moves) {
        if (!placing.move(QDir(unpacked).filePath(relative), target)) {
            qCWarning(lcCacheFiles) << "cannot move an archive's file into the cache:" << relative;
            placing.undo();
            return false;
        }
    }
    for (const auto& [relative, target] : moves)
        index.zq_updateWebCacheInfoWithFilePath(target, relative);
    return true;
}

} // namespace

bool ZQFileManager::unzipFileAt(const QString& file, const QString& relativePath, Done done) {
    // The worker gets copies of the paths and a bare pointer to the index, so the index must
    // outlive the job.
    const QString data = dataPath();
    ZQWebDataHelper* index = &m_index;
    ZQWorkerThread::runPooled<bool>(
        this, [file, data, index] { return unpackIntoCache(file, data, *index); },
        [this, file, relativePath, done](bool unpacked) {
            bool placed = false;
            if (unpacked)
                placed = moveFileAt(file, relativePath);
            else
                recordResourceEvent(QStringLiteral("UNZIP_ERROR"), {{QStringLiteral("extra"), relativePath}});
            if (done)
                done(unpacked && placed);
        });
    return true;
}

void ZQFileManager::updateWebCacheDBInfoWithFilePath(const QString& fullPath, const QString& relativePath) {
    m_index.zq_updateWebCacheInfoWithFilePath(fullPath, relativePath);
}

std::optional<QString> ZQFileManager::filePathWithUrl(const QUrl& url) {
    return m_index.zq_filePathWithUrl(url);
}

std::optional<QString> ZQFileManager::filePathWithLocalSubPath(const QString& subPath) {
    return m_index.zq_filePathWithLocalSubPath(subPath);
}

void ZQFileManager::clearWebCache() {
    QDir(downloadTemporaryPath()).removeRecursively();
    QDir(dataPath()).removeRecursively();
    m_index.clearWebCacheTable();
    recordResourceEvent(QStringLiteral("CLEAR_SUCCESS"));
}
