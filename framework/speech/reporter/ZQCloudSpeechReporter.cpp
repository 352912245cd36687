/*
 * Runs a queue in which only the first record is worked on: a token and key are fetched, the file
 * goes to object storage, the upload is confirmed and the result is saved. Each step starts the
 * next from its callback and finds its record again as the first of m_fileList, so a record must
 * stay at the front until finishFirst takes it. Storage reports reach the reporter through
 * ZosEvents, the other answers through the API callbacks. A failure before the address is known
 * ends the record with an empty address, and the queue moves on. Abnormal reports are sent apart
 * from the queue.
 */
#include "ZQCloudSpeechReporter.h"

#include "ZQCloudSpeechUtility.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "speech/service/ZQCloudSpeechEncoding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QSysInfo>
#include <sys/utsname.h>

Q_LOGGING_CATEGORY(lcSpeechReporter, "tandeo.speech.reporter")

// Carries the uploader's reports, which may come on its threads, over to the
// reporter on the main thread.
class ZQCloudSpeechReporter::ZosEvents : public ZQZOSManagerDelegate {
public:
    explicit ZosEvents(ZQCloudSpeechReporter* reporter)
        : m_reporter(reporter) {}

    void uploadFinishWithKeysArray(const QStringList& keys) override {
        // The pointer is copied into the posted call, not this object, which may be gone when the
        // call runs. The reporter may be gone too, hence the check inside.
        ZQMainThread::post([reporter = m_reporter, keys] {
            if (reporter)
                reporter->uploadFinishWithKeysArray(keys);
        });
    }
    void uploadFileFailed() override {
        ZQMainThread::post([reporter = m_reporter] {
            if (reporter)
                reporter->uploadFileFailed();
        });
    }

private:
    // Looked at on the main thread only.
    const QPointer<ZQCloudSpeechReporter> m_reporter;
};

namespace {

// The upload name without its file extension: "q17.wav" is saved as "q17".
QString withoutExtension(const QString& name) {
    // A dot at the start is no extension, so ".wav" stays whole. A dot followed by a slash belongs
    // to a folder, so "a.b/q17" stays whole as well.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || name.indexOf('/', dot) >= 0)
        return name;
    return name.left(dot);
}

// The hardware name the system gives, such as "arm64", or an empty text when the call fails.
QString machineName() {
    utsname names{};
    return uname(&names) == 0 ? QString::fromLocal8Bit(names.machine) : QString();
}

} // namespace

ZQCloudSpeechReporter::ZQCloudSpeechReporter(ZQCloudSpeechUtility& utility, ZQZOSUploads uploads,
                                             ZQKodoHosts kodoHosts, QObject* parent)
    : QObject(parent)
    , m_utility(utility)
    , m_zos(std::move(uploads), std::move(kodoHosts))
    , m_zosEvents(std::make_shared<ZosEvents>(this)) {
    // The reporter keeps its own share of the delegate, so it lives at least as long as the
    // reporter needs its reports.
    m_zos.setDelegate(m_zosEvents);
}

ZQCloudSpeechReporter::~ZQCloudSpeechReporter() {
    // The API client exists only if a call was ever made, so it is cancelled only then and not
    // created for the purpose.
    m_zos.cancelUpload();
    if (m_api)
        m_api->cancelAll();
}

ZQCloudSpeechApi& ZQCloudSpeechReporter::api() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_api)
        m_api = std::make_unique<ZQCloudSpeechApi>(m_server);
    return *m_api;
}

QVariantMap ZQCloudSpeechReporter::createDeviceParams() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Built once, on the first call, and kept for the whole process: the application's name must
    // be set before then, as later changes are not seen. The network type is added on each call
    // because it can change.
    static const QVariantMap fixed = [] {
        return QVariantMap{
            {QStringLiteral("app"), QCoreApplication::applicationName()},
            {QStringLiteral("tn"), QStringLiteral("10000i")},
            {QStringLiteral("vn"), ZQDeviceInfo::appVersionString()},
            {QStringLiteral("os"), QStringLiteral("i")},
            {QStringLiteral("ovn"), QSysInfo::prettyProductName()},
            {QStringLiteral("ovc"), QSysInfo::productVersion()},
            {QStringLiteral("mod"), machineName()},
            {QStringLiteral("man"), QStringLiteral("Apple")},
            {QStringLiteral("aid"), ZQDeviceInfo::bundleIdentifier()},
            {QStringLiteral("apn"), QStringLiteral("N/A")},
            {QStringLiteral("sdk"), QStringLiteral("0.2.3")},
        };
    }();
    QVariantMap parameters = fixed;
    parameters.insert(QStringLiteral("net"), m_utility.netconnType());
    return parameters;
}

void ZQCloudSpeechReporter::reportError(const ZQCloudSpeechError& error, const QString& appId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    qint64 code = 0;
    QString message;
    if (error.code == QLatin1String(ZQCloudSpeechErrorNetworkTimeout)) {
        code = 50001;
        message = QStringLiteral("网络超时");
    } else if (error.code == QLatin1String(ZQCloudSpeechErrorNetException)) {
        code = 50002;
        message = QStringLiteral("服务异常");
    } else if (error.code == QLatin1String(ZQCloudSpeechErrorInvalidResult)) {
        code = 50003;
        message = QStringLiteral("服务端返回结果无法处理");
    } else {
        // Other codes end here, before the API client is made.
        return;
    }
    // The device figures are first encoded as one key-value text, which then becomes a single
    // string value inside the JSON description. The time is in milliseconds and is printed with no
    // decimals or exponent.
    const QVariantMap description{
        {QStringLiteral("serverVersion"), QStringLiteral("v2")},
        {QStringLiteral("message"), message},
        {QStringLiteral("time"), QString::number(double(QDateTime::currentMSecsSinceEpoch()), 'f', 0)},
        {QStringLiteral("deviceInfo"), ZQCloudSpeech::urlEncodedKeyValueString(createDeviceParams())},
    };
    api().abnormalReport(appId, 1, code, ZQCloudSpeech::jsonEncodedKeyValueString(description), {});
}

void ZQCloudSpeechReporter::uploadFile(const QString& filePath, const QString& appId, const QString& scoreId,
                                       ZQCloudSpeechUploadFile::Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQCloudSpeechUploadFile record;
    record.appId = appId;
    record.scoreId = scoreId;
    record.filePath = filePath;
    record.completionBlock = std::move(completion);
    m_fileList.append(std::move(record));
    // The flag covers the whole chain of steps, not just the file transfer. A recording added
    // meanwhile only joins the list, and startNext reaches it later; starting it here would run
    // two chains over the same first record.
    if (!m_isUploading) {
        m_isUploading = true;
        fetchToken();
    }
}

// Needs a queued record. The callbacks of this and the later steps hold a guarded pointer, since
// the reporter may be destroyed before the answer comes, and they look the record up again because
// the list may have grown and moved its contents.
void ZQCloudSpeechReporter::fetchToken() {
    const ZQCloudSpeechUploadFile& record = m_fileList.first();
    api().zosGetToken(record.appId, {record.scoreId}, ZQZOSManager::getRequestToken(),
                      [this, guard = QPointer<ZQCloudSpeechReporter>(this)](
                          const QVariant& data, const std::optional<ZQCloudServiceError>& error) {
                          if (!guard || m_fileList.isEmpty())
                              return;
                          if (error)
                              return finishFirst({}, error);
                          ZQCloudSpeechUploadFile& first = m_fileList.first();
                          const QVariantMap answer = data.toMap();
                          const QVariant accessToken = answer.value(QStringLiteral("accessToken"));
                          const QVariant keys = answer.value(QStringLiteral("keys"));
                          // The answer's "keys" is a map from score id to storage key: for
                          // "q17.wav" the key is the value under "q17.wav". Without such a map or
                          // entry, key stays invalid.
                          QVariant key;
                          if (keys.typeId() == QMetaType::QVariantMap)
                              key = keys.toMap().value(first.scoreId);
                          // A value that is not a string becomes a null text instead of being
                          // converted, so a number or a missing entry is caught by the check
                          // below.
                          first.accessToken =
                              accessToken.typeId() == QMetaType::QString ? accessToken.toString() : QString();
                          first.key = key.typeId() == QMetaType::QString ? key.toString() : QString();
                          if (first.accessToken.isNull() || first.key.isNull()) {
                              qCWarning(lcSpeechReporter).noquote()
                                  << "the token answer holds no key for" << first.scoreId;
                              // There is no service error to pass on, so the completion gets an
                              // empty address and no reason.
                              return finishFirst({}, std::nullopt);
                          }
                          // Both values are now stored in the record, as the confirmation needs
                          // them again. The chain goes on in uploadFinishWithKeysArray or
                          // uploadFileFailed.
                          m_zos.upload(first.accessToken, {first.key}, {first.filePath});
                      });
}

// The reported keys are not needed: one file is uploaded at a time, so the report belongs to the
// first record, whose key and token fetchToken stored.
void ZQCloudSpeechReporter::uploadFinishWithKeysArray(const QStringList&) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_fileList.isEmpty())
        return;
    const ZQCloudSpeechUploadFile& record = m_fileList.first();
    api().zosUploadComplete(record.appId, {record.key}, record.accessToken,
                            [this, guard = QPointer<ZQCloudSpeechReporter>(this)](
                                const QVariant& data, const std::optional<ZQCloudServiceError>& error) {
                                if (!guard || m_fileList.isEmpty())
                                    return;
                                if (error)
                                    return finishFirst({}, error);
                                // The answer maps each storage key to its address, so the address
                                // is looked up by the key, not by the score id.
                                const QVariant url = data.toMap().value(m_fileList.first().key);
                                if (url.typeId() != QMetaType::QString || url.toString().isEmpty())
                                    return finishFirst({}, std::nullopt);
                                // The caller gets the address before the result is saved, so a
                                // slow or failed save does not hold it back. The record stays in
                                // the queue until saveResult ends it.
                                if (const ZQCloudSpeechUploadFile::Completion& completion =
                                        m_fileList.first().completionBlock)
                                    completion(url.toString(), std::nullopt);
                                saveResult(url.toString());
                            });
}

// Storage gives no reason here, so the completion gets an empty address and no error. A report
// that finds the queue empty is ignored.
void ZQCloudSpeechReporter::uploadFileFailed() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_fileList.isEmpty())
        finishFirst({}, std::nullopt);
}

// The last step, for the record still at the front. A failed save is only logged; the record ends
// either way and the queue continues.
void ZQCloudSpeechReporter::saveResult(const QString& url) {
    const ZQCloudSpeechUploadFile& record = m_fileList.first();
    api().resultSave(record.appId, withoutExtension(record.scoreId), m_userId,
                     ZQCloudSpeech::urlEncodedKeyValueString(createDeviceParams()), url,
                     [this, guard = QPointer<ZQCloudSpeechReporter>(this)](
                         const QVariant&, const std::optional<ZQCloudServiceError>& error) {
                         if (!guard || m_fileList.isEmpty())
                             return;
                         if (error)
                             qCWarning(lcSpeechReporter).noquote()
                                 << "the result was not saved:" << error->description;
                         // The completion already had the address.
                         finishFirst({}, std::nullopt, false);
                     });
}

// Needs a queued record. callCompletion is false after a save, where a second call would give the
// completion an empty address after the real one.
void ZQCloudSpeechReporter::finishFirst(const QString& url, const std::optional<ZQCloudServiceError>& error,
                                        bool callCompletion) {
    // The record leaves the list before its completion runs. If the completion calls uploadFile,
    // the new record goes to the end while m_isUploading is still true, so no second chain starts
    // and startNext below picks it up.
    const ZQCloudSpeechUploadFile record = m_fileList.takeFirst();
    if (callCompletion && record.completionBlock)
        record.completionBlock(url, error);
    // A record that failed holds up none behind it: each has its own token and upload.
    startNext();
}

void ZQCloudSpeechReporter::startNext() {
    if (!m_fileList.isEmpty())
        return fetchToken();
    // Cleared before the signal, so a slot that queues another recording finds the reporter idle
    // and starts it at once.
    m_isUploading = false;
    Q_EMIT queueDrained();
}
