/*
 * Chooses between two candidate folders with one privacy test. The session's runtime folder is
 * taken or passed over as it stands, while the fallback in the cache is created, tightened if
 * needed and then tested like the first.
 */
#include "ZQUserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcRuntimeFolder, "tandeo.runtime")
} // namespace

namespace ZQUserRuntimeFolder {

bool isPrivate(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    // The mask covers the group and other bits: mode 0700 passes, while 0750 leaves 050 and fails.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

QString path() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivate(runtime))
        return QDir(runtime).absolutePath();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("runtime"));
    const QByteArray encoded = QFile::encodeName(folder);
    if (!QDir().mkpath(folder)) {
        qCWarning(lcRuntimeFolder) << "cannot make a private folder in" << cache;
        return QString();
    }
    struct stat status {};
    // Tightened only when it is the user's own folder and no link to another.
    if (::lstat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        ::chmod(encoded.constData(), S_IRWXU);
    // The result of chmod is not looked at above; this test decides, whatever happened there.
    if (!isPrivate(folder)) {
        qCWarning(lcRuntimeFolder) << "the folder" << folder << "is not the user's own; no socket goes there";
        return QString();
    }
    return folder;
}

} // namespace ZQUserRuntimeFolder
