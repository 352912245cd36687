#pragma once

#include "http/ZQRequest.h"

// The platform's cache configuration for the user: {"userId", "subject"
// "math", "clientType" "mac"}; valid only with "code" 200; the result is the
// answer's "data" as it is.
class ZQCacheConfigRequest : public ZQRequest {
public:
    explicit ZQCacheConfigRequest(quint64 userId);

    QString requestUrl() const override;
    bool validResponse(const QJsonValue& response) const override;
};
