#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>

// Clears stale files out of the download folder: a file goes when it was
// neither read nor written within the given number of days. Folders stay.
class ZQCDFileValidityChecker {
public:
    // Whether a file belongs to a download that is still going on, which the
    // check never removes whatever its times say.
    using Keep = std::function<bool(const QString& path)>;

    // Starts the check on the shared pool and returns at once; the future
    // ends with it.
    static QFuture<void> validityCheckBy(int days, const QString& path, Keep keep = {});

    // Every file under the path (the path itself when it is a file), folders
    // and ".DS_Store" files left out; empty when nothing is there.
    static QStringList filesAtPath(const QString& path);
    // Removes the file when both its last access and its last change lie at
    // or before the end point (whole seconds since 1970); a file whose times
    // cannot be read, or that `keep` names, stays.
    static void fileAt(const QString& path, qint64 endPoint, const Keep& keep = {});
    // Removes the file when it is still there; errors are ignored.
    static void removeFileAtPath(const QString& path);
};
