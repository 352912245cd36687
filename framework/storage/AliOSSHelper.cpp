/*
 * Uploads local files to object storage by two routes: a client owned by the helper, and a
 * process-wide client for the static upload. Both take the bucket from the settings at the moment
 * of the put, whereas the endpoint and key pair of a client from makeClient() are fixed when it is
 * built. The uploads differ mainly in content type and in how their result travels back to the
 * caller.
 */
#include "AliOSSHelper.h"

#include "ZQOSSSignature.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"

AliOSSHelper::AliOSSHelper(QObject* parent)
    : AliOSSHelper(ZQOSSClientConfiguration{}, parent) {}

AliOSSHelper::AliOSSHelper(const ZQOSSClientConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_client(makeClient(configuration)) {}

AliOSSHelper::~AliOSSHelper() = default;

std::unique_ptr<ZQOSSClient> AliOSSHelper::makeClient(const ZQOSSClientConfiguration& configuration) {
    const ZQSettings& settings = ZQSettings::shared();
    // A missing key pair does not fail here: the signer is still created and reports the error
    // when a request is signed.
    return std::make_unique<ZQOSSClient>(QUrl(settings.value(ZQSettings::ObjectStorageEndpoint).trimmed()),
                                         signerFor(settings.value(ZQSettings::ObjectStorageAccessKeyId),
                                                   settings.value(ZQSettings::ObjectStorageAccessKeySecret)),
                                         configuration);
}

ZQOSSClient& AliOSSHelper::shareClient() {
    return ZQSharedObject<ZQOSSClient>::get();
}

QString AliOSSHelper::bucket() {
    return ZQSettings::shared().value(ZQSettings::ObjectStorageLogBucket).trimmed();
}

ZQOSSClient::Signer AliOSSHelper::signerFor(const QString& accessKeyId, const QString& accessKeySecret) {
    // The lambda owns UTF-8 copies of both strings, so it can outlive the arguments and does not
    // follow later changes to the settings.
    return [id = accessKeyId.toUtf8(), secret = accessKeySecret.toUtf8()](
               const QByteArray& stringToSign, ZQOSSError& error) -> std::optional<QByteArray> {
        if (id.isEmpty() || secret.isEmpty()) {
            error.message =
                QStringLiteral("no access key pair: the build supplies none in the settings %1 and %2")
                    .arg(QLatin1String(ZQSettings::ObjectStorageAccessKeyId),
                         QLatin1String(ZQSettings::ObjectStorageAccessKeySecret));
            return std::nullopt;
        }
        return ZQOSSSignature::authorization(id, ZQOSSSignature::signature(secret, stringToSign));
    };
}

void AliOSSHelper::uploadFileWithDstPath(const QString& objectKey, const QString& localFile, Finish finish) {
    m_client->putObject({bucket(), objectKey, localFile, QStringLiteral("application/octet-stream"), {}, {}},
                        [this, finish = std::move(finish)](const std::optional<ZQOSSError>& error) {
                            const bool success = !error;
                            ZQMainThread::post(this, [finish, success] {
                                if (finish)
                                    finish(success);
                            });
                        });
}

void AliOSSHelper::uploadRoomSnapshotWithDesPath(const QString& objectKey, const QString& filePath,
                                                 Completion completion) {
    // The completion is handed over without a hop to the main thread, so it must not touch objects
    // that belong to that thread.
    m_client->putObject({bucket(), objectKey, filePath, QString::fromLatin1(SnapshotContentType), {}, {}},
                        std::move(completion));
}

void AliOSSHelper::uploadFile(const QString& localFile, const QString& objectKey, Completion completion) {
    shareClient().putObject({bucket(), objectKey, localFile, QString(), {}, {}},
                            [completion = std::move(completion)](const std::optional<ZQOSSError>& error) {
                                // The error is captured by value because the reference ends with
                                // this callback, before the posted job runs. No context object is
                                // given, so delivery depends on no helper.
                                ZQMainThread::post([completion, error] {
                                    if (completion)
                                        completion(error);
                                });
                            });
}
