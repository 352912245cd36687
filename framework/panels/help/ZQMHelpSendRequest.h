#pragma once

#include "http/ZQRequest.h"

class ZQRoleSource;

// Raises a help ticket: the help panel's dictionary as a JSON POST.
class ZQMHelpSendRequest : public ZQRequest {
public:
    // The role picks the endpoint when the request is sent.
    ZQMHelpSendRequest(const ZQRoleSource& role, const QJsonValue& parameters)
        : ZQRequest(parameters)
        , m_role(role) {}

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    bool validResponse(const QJsonValue& response) const override { return response.isObject(); }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    // The reply's "status" when it has one, else nothing.
    QVariant parseJSON(const QJsonValue& data) override;

private:
    const ZQRoleSource& m_role;
};
