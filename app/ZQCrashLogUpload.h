#pragma once

#include "ZQCrashCollectionClient.h"
#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AliOSSHelper;
class QSettings;

// After a login of a run that follows a crash ("ZQTandeoCrashed"), asks the
// collection service for the crash reports as one zip and puts it into the
// log bucket under "TandeoCrash/<day>/<user id>/<time>_<zip name>", at most
// three times per login, a while apart. Only a success removes the zip and
// the reports it holds and clears the flag; a login whose attempts all fail
// keeps them for the next login, which starts over: a new login, or the end
// of this object with the window's content, stops the attempts of the last.
// An answer that is no regular ".zip" file of the crash folder is neither
// uploaded nor deleted.
class ZQCrashLogUpload : public QObject {
    Q_OBJECT
public:
    using Clock = ZQClock;
    static constexpr int MaxAttempts = 3;

    struct Collaborators {
        QSettings& userDefaults;
        // Opens a new connection to the collection service.
        std::function<std::unique_ptr<ZQCrashCollectionClient>()> connectToService;
        std::function<std::unique_ptr<AliOSSHelper>()> makeHelper;
        std::function<QString()> authToken;
        std::function<quint64()> userId;
    };

    ZQCrashLogUpload(Collaborators collaborators, QString cacheFolder, Clock clock = ZQSystemClock,
                     int retryMs = 3000, QObject* parent = nullptr,
                     ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQCrashLogUpload() override;

    // On every login.
    void startXPC();

    QString crashLogZipPath() const { return m_crashLogZipPath; }
    bool isConnected() const { return m_connectionToService != nullptr; }
    // The object key of the zip for an upload now.
    QString objectKey(const QString& zipPath) const;

private:
    void didReceive(const QString& answer);
    bool isAcceptableZip(const QString& path) const;
    void startUpload();
    void uploadCrashLogToAli();
    void uploadCrashLogDidFinished(bool success);
    void removedCrashLog();
    void dropHelper();
    void endRun();

    Collaborators m_collaborators;
    QString m_cacheFolder;
    Clock m_clock;
    ZQTimerSource& m_timers;
    const int m_retryMs;
    // The wait before the next attempt of this login.
    ZQTimer m_retry;
    int m_attempts = 0;
    std::unique_ptr<ZQCrashCollectionClient> m_connectionToService;
    QString m_crashLogZipPath;
    QStringList m_uploadedReports;
    std::unique_ptr<AliOSSHelper> m_ossHelper;
};
