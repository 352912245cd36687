#pragma once

#include "ZQCloudServiceError.h"
#include "ZQCloudSessionManager.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// The speech service's four calls: POST JSON to "<base>/iscp/api/v1/<call>",
// answered by {code, data, msg}, 10000 being success. Main thread.
class ZQCloudSpeechApi {
public:
    static constexpr qint64 SuccessCode = 10000;

    // The reply's "data" and no error, or no data and why not.
    using Completion =
        std::function<void(const QVariant& data, const std::optional<ZQCloudServiceError>& error)>;

    explicit ZQCloudSpeechApi(const QString& baseUrl);

    void abnormalReport(const QString& appId, qint64 type, qint64 code, const QString& description,
                        Completion completion);
    void zosGetToken(const QString& appId, const QStringList& keys, const QString& requestToken,
                     Completion completion);
    void zosUploadComplete(const QString& appId, const QStringList& keys, const QString& accessToken,
                           Completion completion);
    void resultSave(const QString& appId, const QString& scoreId, const QString& userId,
                    const QString& deviceInfo, const QString& audioUrl, Completion completion);
    // Cancels every running call; each completes with a cancellation error.
    void cancelAll();

    QString baseUrl() const { return m_baseUrl; }
    // Made on first use, for "<base>/iscp/api/v1/".
    ZQCloudSessionManager& sessionManager();

    // The envelope read: "code" as a number or numeric text (0 otherwise).
    static void success(const QVariant& reply, const Completion& completion);

private:
    void post(const QString& path, const QVariantMap& body, Completion completion);

    QString m_baseUrl;
    std::unique_ptr<ZQCloudSessionManager> m_sessionManager;
};
