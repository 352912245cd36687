#pragma once

#include "ZQRequest.h"

// A GET of a URL the caller names, whose whole reply is the data.
class ZQCommonRequest : public ZQRequest {
public:
    explicit ZQCommonRequest(QString url = {})
        : m_url(std::move(url)) {}

    static std::shared_ptr<ZQCommonRequest> requestWithUrl(const QString& url) {
        return std::make_shared<ZQCommonRequest>(url);
    }

    const QString& url() const { return m_url; }

    QString requestUrl() const override;
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    QString m_url;
};
