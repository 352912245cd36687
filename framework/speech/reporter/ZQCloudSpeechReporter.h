#pragma once

#include "speech/evaluator/ZQCloudSpeechError.h"
#include "speech/service/ZQCloudSpeechApi.h"
#include "speech/upload/ZQCloudSpeechUploadFile.h"
#include "speech/upload/ZQZOSManager.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class ZQCloudSpeechUtility;

// Uploads recordings one after another (token, upload, confirmation, result
// save) and sends the speech service's abnormal reports. Main thread only.
class ZQCloudSpeechReporter : public QObject {
    Q_OBJECT

public:
    // Recordings go through the process's upload lane; Kodo uploads go where
    // the hosts given say (the build's settings when they name no upload host).
    ZQCloudSpeechReporter(ZQCloudSpeechUtility& utility, ZQZOSUploads uploads, ZQKodoHosts kodoHosts = {},
                          QObject* parent = nullptr);
    // Cancels the running upload and every running call.
    ~ZQCloudSpeechReporter() override;

    QString server() const { return m_server; }
    void setServer(const QString& server) { m_server = server; }
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }

    // Made on first use with the server as it is then.
    ZQCloudSpeechApi& api();
    ZQZOSManager& zos() { return m_zos; }

    // Reports "1105", "1106" and "1200" as 50001, 50002 and 50003; other codes
    // send nothing. The outcome is ignored.
    void reportError(const ZQCloudSpeechError& error, const QString& appId);
    // Queues a recording under its upload name (a score id with the file
    // extension). The completion gets the uploaded file's address, or none.
    void uploadFile(const QString& filePath, const QString& appId, const QString& scoreId,
                    ZQCloudSpeechUploadFile::Completion completion);
    // The figures of the device and the application sent with reports and
    // saved results.
    QVariantMap createDeviceParams() const;

    bool isUploading() const { return m_isUploading; }
    const QList<ZQCloudSpeechUploadFile>& fileList() const { return m_fileList; }

    // The recording object storage took, and the one it did not.
    void uploadFinishWithKeysArray(const QStringList& keys);
    void uploadFileFailed();

Q_SIGNALS:
    // The queue ran empty.
    void queueDrained();

private:
    class ZosEvents;

    void fetchToken();
    void saveResult(const QString& url);
    // The first record ends: its completion (when it has one) gets the
    // address or the reason, it leaves the queue and the next one starts.
    void finishFirst(const QString& url, const std::optional<ZQCloudServiceError>& error,
                     bool callCompletion = true);
    void startNext();

    ZQCloudSpeechUtility& m_utility;
    QString m_server;
    QString m_userId;
    std::unique_ptr<ZQCloudSpeechApi> m_api;
    ZQZOSManager m_zos;
    std::shared_ptr<ZosEvents> m_zosEvents;
    QList<ZQCloudSpeechUploadFile> m_fileList;
    bool m_isUploading = false;
};
