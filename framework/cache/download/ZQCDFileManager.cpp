/*
 * Lays out the download folder and gives a key its own subfolder, named by the key's digest, for
 * partial files and for resume data. The constructor derives the paths and makes the folders;
 * later operations compute a key's folder from them, so no table of keys is held and a copied
 * object works on the same files. Failures come back as false or nothing.
 */
#include "ZQCDFileManager.h"

#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDownloadFiles, "tandeo.download.files")

namespace {
const char* const kResumeFileName = "resume.dat";
}

ZQCDFileManager::ZQCDFileManager(const QString& cachesFolder)
    : m_dataPath(dataDirectory(cachesFolder))
    , m_tmpPath(QDir(m_dataPath).filePath(QStringLiteral("tmp")))
    , m_resumePath(QDir(m_dataPath).filePath(QStringLiteral("ResumeFile"))) {
    // The results are not looked at here: mkpath also makes missing parents, so a later call for a
    // key tries again and reports the failure.
    createDirectoryAt(m_dataPath);
    createDirectoryAt(m_tmpPath);
    createDirectoryAt(m_resumePath);
}

QString ZQCDFileManager::dataDirectory(const QString& cachesFolder) {
    const QString base = cachesFolder.isEmpty() ? QDir::tempPath() : cachesFolder;
    return QDir(base).filePath(QStringLiteral("ZQCDownload"));
}

QString ZQCDFileManager::standardCachesFolder() {
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return caches.isEmpty() ? QDir::tempPath() : caches;
}

QString ZQCDFileManager::keyDigest(const QString& key) {
    return MD5::md5(key);
}

bool ZQCDFileManager::createDirectoryAt(const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkpath(path);
}

std::optional<QString> ZQCDFileManager::tmpfilePathByKey(const QString& key) const {
    const QString path = QDir(m_tmpPath).filePath(keyDigest(key));
    if (!createDirectoryAt(path))
        return std::nullopt;
    return path;
}

std::optional<QString> ZQCDFileManager::resumefilePathByKey(const QString& key) const {
    const QString path = QDir(m_resumePath).filePath(keyDigest(key));
    if (!createDirectoryAt(path))
        return std::nullopt;
    return path;
}

bool ZQCDFileManager::saveResumeableFileByKey(const QString& key, const QByteArray& data) const {
    const std::optional<QString> folder = resumefilePathByKey(key);
    if (!folder)
        return false;
    // QSaveFile writes beside the target and renames on commit, so an older record stays whole
    // when a step here fails.
    QSaveFile file(QDir(*folder).filePath(QLatin1String(kResumeFileName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> ZQCDFileManager::resumeDataByKey(const QString& key) const {
    const std::optional<QString> folder = resumefilePathByKey(key);
    if (!folder)
        return std::nullopt;
    QFile file(QDir(*folder).filePath(QLatin1String(kResumeFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An existing but empty file gives an empty array, not nothing.
    return file.readAll();
}

bool ZQCDFileManager::removeResumeDataByKey(const QString& key) const {
    // The path is built by hand because resumefilePathByKey would make the folder just to have it
    // removed.
    QDir folder(QDir(m_resumePath).filePath(keyDigest(key)));
    if (!folder.exists())
        return true;
    return folder.removeRecursively();
}

bool ZQCDFileManager::moveFileAt(const QUrl& file, const QString& location) const {
    const QString destination = QDir(m_dataPath).filePath(location);
    createDirectoryAt(QFileInfo(destination).absolutePath());
    // QFile::rename does not overwrite: with a file already at the destination the move fails and
    // the source stays.
    const bool moved = file.isLocalFile() && QFile::rename(file.toLocalFile(), destination);
    qCInfo(lcDownloadFiles) << (moved ? "move success" : "move fail");
    return moved;
}
