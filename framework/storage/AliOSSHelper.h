#pragma once

#include "ZQOSSClient.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Puts local files into the log bucket of the object-storage service: the
// media engine's logs and the crash zips. The endpoint, the bucket and the
// access key pair are settings of the build (ZQSettings "objectStorage/...");
// without a key pair every put fails with a signing error that says so. A
// put never changes or deletes the local file: callers delete it themselves
// after a success.
class AliOSSHelper : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void(bool success)>;
    using Completion = ZQOSSClient::Completion;

    static constexpr const char* SnapshotContentType = "application/zip";

    // A helper with a client of its own, configured from the settings as they
    // are now.
    explicit AliOSSHelper(QObject* parent = nullptr);
    explicit AliOSSHelper(const ZQOSSClientConfiguration& configuration, QObject* parent = nullptr);
    ~AliOSSHelper() override;

    // A client of the settings' endpoint that signs with the settings' key pair.
    static std::unique_ptr<ZQOSSClient> makeClient(const ZQOSSClientConfiguration& configuration = {});
    // The process-wide client of the class put, made by the composition root.
    static ZQOSSClient& shareClient();
    // The log bucket of the settings.
    static QString bucket();
    // The custom signer for a key pair: "OSS <id>:<signature>", or the
    // "OSSError" -1001 error when the id or the secret is empty.
    static ZQOSSClient::Signer signerFor(const QString& accessKeyId, const QString& accessKeySecret);

    ZQOSSClient& client() { return *m_client; }

    // Puts the file under the key as "application/octet-stream"; the finish
    // callback (may be empty) runs on the main thread with true exactly when
    // the put succeeded, unless the helper is gone by then.
    void uploadFileWithDstPath(const QString& objectKey, const QString& localFile, Finish finish);
    // Puts the file under the key as "application/zip"; the completion (may be
    // empty) runs on the client's thread.
    void uploadRoomSnapshotWithDesPath(const QString& objectKey, const QString& filePath,
                                       Completion completion);
    // Puts the file through the process-wide client with the client's default
    // content type; the completion (may be empty) runs on the main thread.
    static void uploadFile(const QString& localFile, const QString& objectKey, Completion completion);

private:
    std::unique_ptr<ZQOSSClient> m_client;
};
