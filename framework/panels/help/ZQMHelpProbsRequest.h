#pragma once

#include "http/ZQRequest.h"

class ZQRoleSource;

// The kinds of problem the help panel offers; the caller sends {"courseType": 0}.
class ZQMHelpProbsRequest : public ZQRequest {
public:
    // The role picks the endpoint when the request is sent.
    ZQMHelpProbsRequest(const ZQRoleSource& role, const QJsonValue& parameters)
        : ZQRequest(parameters)
        , m_role(role) {}

    QString requestUrl() const override;
    bool validResponse(const QJsonValue& response) const override { return response.isArray(); }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    // A QList<ZQMHelpProsModel>, one per object of the list, in order.
    QVariant parseJSON(const QJsonValue& data) override;

private:
    const ZQRoleSource& m_role;
};
