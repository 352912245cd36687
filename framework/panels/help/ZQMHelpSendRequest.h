#pragma once

#include "http/ZQRequest.h"

// Raises a help ticket: the help panel's dictionary as a JSON POST.
class ZQMHelpSendRequest : public ZQRequest {
public:
    using ZQRequest::ZQRequest;

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("post"); }
    unsigned serializeType() const override { return Json; }
    bool validResponse(const QJsonValue& response) const override { return response.isObject(); }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    // The reply's "status" when it has one, else nothing.
    QVariant parseJSON(const QJsonValue& data) override;
};
