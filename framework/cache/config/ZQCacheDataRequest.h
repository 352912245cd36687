#pragma once

#include "http/ZQRequest.h"

// The resource list: {"userId", "subject" "math"}, and "classroomId" when the
// replay asks for one lesson's resources. The result is the answer's "data",
// the array of resource-list items.
class ZQCacheDataRequest : public ZQRequest {
public:
    explicit ZQCacheDataRequest(quint64 userId, const std::optional<QString>& classroomId = std::nullopt);

    QString requestUrl() const override;
};
