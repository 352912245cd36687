#pragma once

#include "http/ZQRequest.h"

// The room's endpoint list, from the URL the signal node named; the whole
// answer object is the result.
class ZQEpListRequest : public ZQRequest {
public:
    explicit ZQEpListRequest(QString url = {})
        : m_url(std::move(url)) {}

    static std::shared_ptr<ZQEpListRequest> requestWithUrl(const QString& url) {
        return std::make_shared<ZQEpListRequest>(url);
    }

    // Used as given: the signal node names a full URL.
    QString requestUrl() const override { return m_url; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    QString m_url;
};

// A network record posted on its own to the QoS collector; the QoS manager sends records itself.
class ZQPingDataRequest : public ZQRequest {
public:
    using ZQRequest::ZQRequest;

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
};
