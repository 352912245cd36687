/*
 * Hands out a dated text file path per channel entry and later moves the written files to the
 * bucket. directoryReadyFor makes the folder and names the file; upload walks the log folder,
 * builds each key from the last two parts of the path and deletes a file once its put succeeded.
 * The constructor prunes the folder, so leftovers without a log are gone before the manager hands
 * out its first path.
 */
#include "ZQAgoraLogManager.h"

#include "platform/process/ZQSharedObject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAgoraLog, "tandeo.media.logs")

ZQAgoraLogManager& ZQAgoraLogManager::sharedInstance() {
    return ZQSharedObject<ZQAgoraLogManager>::get();
}

QString ZQAgoraLogManager::standardLogPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    // The generic data folder is shared between programs, so the process name keeps one program
    // from uploading or pruning another's logs.
    QString process = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (process.isEmpty())
        process = QCoreApplication::applicationName();
    return QDir(base).filePath(QStringLiteral("AgoraLog/") + process);
}

ZQAgoraLogManager::ZQAgoraLogManager(QString logPath, ServerClock serverTime, QObject* parent)
    : QObject(parent)
    , m_logPath(std::move(logPath))
    , m_serverTime(std::move(serverTime))
    , m_uploadHelper(new AliOSSHelper(this)) {
    qCInfo(lcAgoraLog).noquote() << "logpath:" << m_logPath;
    removeEmptyDirectory();
}

bool ZQAgoraLogManager::isAcceptedChannelId(const QString& channelId) {
    // The pattern must cover the whole id: unanchored, "a/../b" would pass on its "a" alone. The
    // "+" refuses an empty id, which would otherwise name the log folder itself.
    static const QRegularExpression accepted(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    return accepted.match(channelId).hasMatch();
}

QString ZQAgoraLogManager::directoryReadyFor(const QString& channelId, qint64 uid) const {
    // The channel comes from the page and names a folder: nothing in it may
    // lead out of the log folder.
    if (!isAcceptedChannelId(channelId)) {
        qCCritical(lcAgoraLog).noquote()
            << QStringLiteral("refused the channel id \"%1\" as a log folder: only letters, "
                              "digits, \"_\" and \"-\" are accepted; the engine gets no log file")
                   .arg(channelId);
        return {};
    }
    const QString folder = QDir(m_logPath).filePath(channelId);
    if (!QDir().mkpath(folder)) {
        qCCritical(lcAgoraLog).noquote() << "cannot make the log folder" << folder;
        return {};
    }
    // The clock counts milliseconds. The name is exact to the second, so one user entering the
    // same channel twice within a second gets the same path.
    const qint64 seconds = m_serverTime() / 1000;
    const QString time =
        QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH_mm_ss"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.txt").arg(uid).arg(time));
}

QStringList ZQAgoraLogManager::enumerateFileAt(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The comparison is case-sensitive and looks at the last extension: "a.b.txt" counts,
        // "a.TXT" does not. Linked folders are not descended into.
        if (it.fileInfo().suffix() == QLatin1String("txt"))
            files.append(path);
    }
    return files;
}

QString ZQAgoraLogManager::objectKeyFor(const QString& filePath) {
    // With "/logs/my_room/7-x 09_05_07.txt" the key is "MacAgoraLog/my_room/7-x 09:05:07.txt":
    // underscores change in the file name and stay in the folder.
    const QStringList parts = QDir::fromNativeSeparators(filePath).split('/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    QString name = parts.last();
    name.replace('_', ':');
    return QStringLiteral("MacAgoraLog/%1/%2").arg(parts.at(parts.size() - 2), name);
}

void ZQAgoraLogManager::upload() {
    for (const QString& file : enumerateFileAt(m_logPath)) {
        const QString key = objectKeyFor(file);
        if (key.isEmpty())
            continue;
        // The callback holds its own copy of the path, since it can run after the loop has ended.
        // When two uploads overlap, the later callback finds the file already gone and returns
        // without a warning.
        m_uploadHelper->uploadFileWithDstPath(key, file, [file](bool success) {
            // A failed file stays and goes again with the next upload.
            if (!success || !QFile::exists(file))
                return;
            if (!QFile::remove(file))
                qCWarning(lcAgoraLog).noquote() << "cannot delete the uploaded log file" << file;
        });
    }
}

void ZQAgoraLogManager::uploadWebCacheLog(qint64 code, const QString& localFile) {
    // The key depends on the code alone: every file sent with code 3 goes to "WebCache/3/Log".
    // Nothing here deletes the local file.
    m_uploadHelper->uploadFileWithDstPath(QStringLiteral("WebCache/%1/Log").arg(code), localFile, {});
}

void ZQAgoraLogManager::removeEmptyDirectory() {
    const QDir root(m_logPath);
    const QFileInfoList entries =
        root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A folder with a single log at any depth stays whole, other files included. A link to a
        // folder takes the other branch, so the removal acts on the link and not on what it points
        // to.
        if (entry.isDir() && !entry.isSymLink()) {
            if (enumerateFileAt(entry.filePath()).isEmpty())
                QDir(entry.filePath()).removeRecursively();
        } else if (entry.suffix() != QLatin1String("txt")) {
            // A log file lying loose still goes up with the next upload.
            QFile::remove(entry.filePath());
        }
    }
}
