/*
 * Hands out a cache subfolder after checking that it is a real directory, owned by the effective
 * user and closed to others. Nothing is remembered, so the checks run again for each path() or
 * filePath() call.
 */
#include "ZQSpeechTemporaryFolder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace ZQSpeechTemporaryFolder {

QString path() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        qWarning() << "speech: no cache folder for temporary recordings";
        return {};
    }
    const QString folder = base + QStringLiteral("/speech-temporary");
    const QFileInfo info(folder);
    // Links need their own test because exists() and isDir() follow them: a link to a directory
    // would pass, and a dangling one would look missing.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        qWarning() << "speech: refusing the temporary folder" << folder << "(not a plain folder)";
        return {};
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        qWarning() << "speech: cannot make the temporary folder" << folder;
        return {};
    }
    // A new QFileInfo, because the first may still hold what it cached before mkpath.
    const QFileInfo made(folder);
    if (made.ownerId() != uint(::geteuid())) {
        qWarning() << "speech: the temporary folder" << folder << "belongs to someone else";
        return {};
    }
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qWarning() << "speech: cannot make the temporary folder" << folder << "private";
        return {};
    }
    return folder;
}

QString filePath(const QString& name) {
    const QString folder = path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace ZQSpeechTemporaryFolder
