#pragma once

#include "ZQCrashCollectionClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AliOSSHelper;
class QSettings;

// After a login of a run that follows a crash ("ZQTandeoCrashed"), asks the
// collection service for the crash reports as one zip and puts it into the
// log bucket under "TandeoCrash/<day>/<user id>/<time>_<zip name>", trying
// again while the zip exists. Only a success removes the zip and the reports
// it holds and clears the flag; a run that ends before keeps them for the next
// login. An answer that is no regular ".zip" file of the crash folder is
// neither uploaded nor deleted.
class ZQCrashLogUpload : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    struct Collaborators {
        QSettings& userDefaults;
        // Opens a new connection to the collection service.
        std::function<std::unique_ptr<ZQCrashCollectionClient>()> connectToService;
        std::function<std::unique_ptr<AliOSSHelper>()> makeHelper;
        std::function<QString()> authToken;
        std::function<quint64()> userId;
    };

    ZQCrashLogUpload(Collaborators collaborators, QString cacheFolder,
                     Clock clock = &QDateTime::currentDateTime, int retryMs = 3000,
                     QObject* parent = nullptr);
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
    void endRun();

    Collaborators m_collaborators;
    QString m_cacheFolder;
    Clock m_clock;
    int m_retryMs;
    std::unique_ptr<ZQCrashCollectionClient> m_connectionToService;
    QString m_crashLogZipPath;
    QStringList m_uploadedReports;
    std::unique_ptr<AliOSSHelper> m_ossHelper;
};
