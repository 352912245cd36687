#pragma once

#include "platform/threading/ZQClock.h"
#include "storage/AliOSSHelper.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The Agora engine's log files: a folder per channel under the log folder,
// a fresh file per channel entry, and, each time the engine is destroyed, the
// upload of every file to the log bucket under "MacAgoraLog", deleting the
// files that arrived. Files whose put failed stay for the next upload.
class ZQAgoraLogManager : public QObject {
    Q_OBJECT
public:
    // Corrected by the server's time.
    using ServerClock = ZQClock;

    // The program's manager.
    static ZQAgoraLogManager& sharedInstance();
    // The log folder: "AgoraLog" and the process's name in the user's data
    // folder, or in the temporary folder when there is none.
    static QString standardLogPath();

    // Removes what holds no log file from the folder and makes the manager's
    // own upload helper (from the settings as they are now).
    ZQAgoraLogManager(QString logPath, ServerClock serverTime, QObject* parent = nullptr);

    const QString& logPath() const { return m_logPath; }
    AliOSSHelper& uploadHelper() { return *m_uploadHelper; }

    // Any thread. Makes the channel's folder when missing and answers the path
    // of a new file "<user id>-<yyyy-MM-dd HH_mm_ss>.txt" in it (the engine
    // creates the file). A channel id of anything but ASCII letters, digits,
    // "_" and "-" is refused with a logged error, as is a folder that cannot
    // be made: the answer is then empty.
    QString directoryReadyFor(const QString& channelId, qint64 uid) const;
    // Any thread. Puts every log file; each one that arrived is deleted on the
    // main thread.
    void upload();
    // Puts the file under "WebCache/<code>/Log"; the outcome is only logged.
    void uploadWebCacheLog(qint64 code, const QString& localFile);

    // Every file below the folder, at any depth, whose extension is exactly "txt".
    static QStringList enumerateFileAt(const QString& folder);
    // "MacAgoraLog/<the file's folder>/<the file's name with "_" as ":">";
    // empty for a path without a folder.
    static QString objectKeyFor(const QString& filePath);
    static bool isAcceptedChannelId(const QString& channelId);

private:
    void removeEmptyDirectory();

    const QString m_logPath;
    const ServerClock m_serverTime;
    AliOSSHelper* m_uploadHelper;
};
