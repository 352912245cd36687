#pragma once

#include "ZQRequestFormData.h"
#include "ZQRequestPlugin.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// One platform API call. The sender asks the request every question about the
// exchange (URL, method, body kind, time-out, retries, when a reply is valid,
// where its data sits and how the data becomes a result); a subclass answers
// only what differs from the defaults below.
class ZQRequest {
public:
    enum SerializeType : unsigned {
        Form = 0, // query or url-encoded body; bypasses locally cached replies
        Json = 1, // JSON body for POST and PUT, query for GET and DELETE
    };

    ZQRequest() = default;
    explicit ZQRequest(QJsonValue parameters)
        : m_parameters(std::move(parameters)) {}
    virtual ~ZQRequest() = default;

    // A new request of the class, keeping the parameters (which may be absent).
    template <class T = ZQRequest>
    static std::shared_ptr<T> requestWithParameters(const QJsonValue& parameters = {}) {
        auto request = std::make_shared<T>();
        request->m_parameters = parameters;
        return request;
    }

    // Query of a GET or DELETE, body of a POST or PUT. Undefined or null: none.
    const QJsonValue& parameters() const { return m_parameters; }

    // File parts; a non-empty list turns a POST into a multipart POST.
    const QList<ZQRequestFormData>& formData() const { return m_formData; }
    void setFormData(QList<ZQRequestFormData> formData) { m_formData = std::move(formData); }

    const QList<std::shared_ptr<ZQRequestPlugin>>& plugins() const { return m_plugins; }
    void setPlugins(QList<std::shared_ptr<ZQRequestPlugin>> plugins) { m_plugins = std::move(plugins); }

    virtual QString requestUrl() const { return {}; }
    // Compared without regard to case.
    virtual QString method() const { return QStringLiteral("get"); }
    virtual SerializeType serializeType() const { return Form; }
    // Seconds an attempt may go without progress (no headers or bytes either
    // way) before it fails with a time-out; a long transfer that keeps moving
    // takes as long as it needs.
    virtual double timeout() const { return 60; }
    // Declared for requests that may want a reply cache; the sender keeps none.
    virtual bool shouldCache() const { return false; }
    virtual double cacheExpireTime() const { return 0; }
    virtual unsigned retryCount() const { return 0; }
    // Default: a JSON object whose "code", read as an integer, is 200 or 0.
    virtual bool validResponse(const QJsonValue& response) const;
    // Default: the member "data" of the reply.
    virtual QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const;
    // Default: the data itself (as a variant; undefined data gives none).
    virtual QVariant parseJSON(const QJsonValue& data);

    // A value read as an integer: numbers truncated, texts by their leading
    // digits, a missing value as 0. Nothing for an object or a list.
    static std::optional<qint64> integerValue(const QJsonValue& value);
    // The reply's "code" read as an integer.
    static std::optional<qint64> replyCode(const QJsonObject& reply);

private:
    QJsonValue m_parameters = QJsonValue(QJsonValue::Undefined);
    QList<ZQRequestFormData> m_formData;
    QList<std::shared_ptr<ZQRequestPlugin>> m_plugins;
};

using ZQRequestPtr = std::shared_ptr<ZQRequest>;
