/*
 * Turns the speech service's calls into request bodies for one shared session manager and reads
 * each reply's envelope back into data or an error. The public calls only choose a path and its
 * fields; post() drops null texts, sends the rest and routes an answer to success(), or a
 * transport error straight to the completion. Both kinds of failure thus reach the caller through
 * the same error argument, with an invalid QVariant as data. The session manager is made on first
 * use and then kept, so cancelAll() reaches the calls made before it.
 */
#include "ZQCloudSpeechApi.h"
#include "platform/threading/ZQThreadCheck.h"

#include <cmath>

ZQCloudSpeechApi::ZQCloudSpeechApi(const QString& baseUrl)
    : m_baseUrl(baseUrl) {}

ZQCloudSessionManager& ZQCloudSpeechApi::sessionManager() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The format supplies the slash after the base address, so a base that already ends in one
    // would give two.
    if (!m_sessionManager)
        m_sessionManager =
            std::make_unique<ZQCloudSessionManager>(QUrl(QStringLiteral("%1/iscp/api/v1/").arg(m_baseUrl)));
    return *m_sessionManager;
}

void ZQCloudSpeechApi::abnormalReport(const QString& appId, qint64 type, qint64 code,
                                      const QString& description, Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    post(QStringLiteral("abnormal/report"),
         {{"appId", appId}, {"type", type}, {"code", code}, {"description", description}},
         std::move(completion));
}

void ZQCloudSpeechApi::zosGetToken(const QString& appId, const QStringList& keys, const QString& requestToken,
                                   Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    post(QStringLiteral("zos/getToken"), {{"appId", appId}, {"keys", keys}, {"requestToken", requestToken}},
         std::move(completion));
}

void ZQCloudSpeechApi::zosUploadComplete(const QString& appId, const QStringList& keys,
                                         const QString& accessToken, Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    post(QStringLiteral("zos/uploadComplete"),
         {{"appId", appId}, {"keys", keys}, {"accessToken", accessToken}}, std::move(completion));
}

void ZQCloudSpeechApi::resultSave(const QString& appId, const QString& scoreId, const QString& userId,
                                  const QString& deviceInfo, const QString& audioUrl, Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    post(QStringLiteral("result/save"),
         {{"appId", appId},
          {"scoreId", scoreId},
          {"deviceInfo", deviceInfo},
          {"audioUrl", audioUrl},
          {"userId", userId}},
         std::move(completion));
}

void ZQCloudSpeechApi::cancelAll() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Without a manager nothing has been sent, so none is made just to be cancelled.
    if (m_sessionManager)
        m_sessionManager->invalidateAndCancel();
}

void ZQCloudSpeechApi::post(const QString& path, const QVariantMap& body, Completion completion) {
    QVariantMap parameters;
    // Null and empty differ here: QString() is dropped, while an empty text that is not null is
    // still sent.
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        // A text that is none stays out of the body.
        if (!(it.value().typeId() == QMetaType::QString && it.value().toString().isNull()))
            parameters.insert(it.key(), it.value());
    }
    // Both callbacks need the completion, and moving it could serve only one of them.
    auto shared = std::make_shared<Completion>(std::move(completion));
    sessionManager().POST(
        path, parameters,
        [shared](ZQCloudSessionManager::Task, const QVariant& reply) { success(reply, *shared); },
        [shared](ZQCloudSessionManager::Task, const ZQCloudServiceError& error) {
            if (*shared)
                (*shared)(QVariant(), error);
        });
}

void ZQCloudSpeechApi::success(const QVariant& reply, const Completion& completion) {
    if (!completion)
        return;
    // A reply that is no map reads as an empty envelope, which leaves the code at 0 and ends in
    // the failure branch.
    const QVariantMap envelope = reply.typeId() == QMetaType::QVariantMap ? reply.toMap() : QVariantMap();
    const QVariant codeValue = envelope.value(QStringLiteral("code"));
    qint64 code = 0;
    if (codeValue.typeId() == QMetaType::QString) {
        code = codeValue.toString().trimmed().toLongLong();
    } else if (codeValue.typeId() == QMetaType::Double || codeValue.typeId() == QMetaType::LongLong ||
               codeValue.typeId() == QMetaType::Int) {
        // The bound stays below 2^63, about 9.22e18, because casting a double outside the range of
        // qint64 is undefined. A fraction is cut off, so 10000.0 gives 10000.
        const double number = codeValue.toDouble();
        if (std::isfinite(number) && std::abs(number) < 9.0e18)
            code = qint64(number);
    }
    // A success without "data" still completes without an error, its data being an invalid
    // QVariant.
    if (code == SuccessCode) {
        completion(envelope.value(QStringLiteral("data")), std::nullopt);
        return;
    }
    const QVariant message = envelope.value(QStringLiteral("msg"));
    const QString description = message.typeId() == QMetaType::QString && !message.toString().isEmpty()
                                    ? message.toString()
                                    : QStringLiteral("上传失败");
    completion(QVariant(),
               ZQCloudServiceError{QString::fromLatin1(ZQCloudServiceError::ApiDomain), code, description});
}
