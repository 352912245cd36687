/*
 * Walks a folder tree on a pool thread and removes the files whose access and modification times
 * are both old enough. validityCheckBy fixes the cut-off once, lists the files with filesAtPath
 * and passes them to fileAt. Symbolic links are treated as files: they are not followed, and the
 * link itself is judged and removed.
 */
#include "ZQCDFileValidityChecker.h"

#include "platform/threading/ZQWorkerThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <sys/stat.h>

QFuture<void> ZQCDFileValidityChecker::validityCheckBy(int days, const QString& path, Keep keep) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    ZQWorkerThread::runPooled([promise, days, path, keep = std::move(keep)] {
        const QStringList files = filesAtPath(path);
        // 7 days put the end point 604800 seconds back; widening before the multiplication keeps
        // large day counts from overflowing int.
        const qint64 endPoint = QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400;
        for (const QString& file : files)
            fileAt(file, endPoint, keep);
        promise->finish();
    });
    return future;
}

QStringList ZQCDFileValidityChecker::filesAtPath(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link, so a dangling link needs the second test to be listed.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isDir() || info.isSymLink())
        return {path};
    QStringList files;
    const QDir folder(path);
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry == QLatin1String(".DS_Store"))
            continue;
        files += filesAtPath(folder.filePath(entry));
    }
    return files;
}

void ZQCDFileValidityChecker::fileAt(const QString& path, qint64 endPoint, const Keep& keep) {
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    // Linux moves a file's access time on reads only, so a partial file that
    // is being written has an old access time: its change time counts as well.
    if (qint64(status.st_atime) > endPoint || qint64(status.st_mtime) > endPoint)
        return;
    // Asked last, right before the removal, so a download begun after the listing can still save
    // its file.
    if (keep && keep(path))
        return;
    removeFileAtPath(path);
}

void ZQCDFileValidityChecker::removeFileAtPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}
