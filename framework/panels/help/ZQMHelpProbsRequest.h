#pragma once

#include "http/ZQRequest.h"

// The kinds of problem the help panel offers; the caller sends {"courseType": 0}.
class ZQMHelpProbsRequest : public ZQRequest {
public:
    using ZQRequest::ZQRequest;

    QString requestUrl() const override;
    bool validResponse(const QJsonValue& response) const override { return response.isArray(); }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    // A QList<ZQMHelpProsModel>, one per object of the list, in order.
    QVariant parseJSON(const QJsonValue& data) override;
};
