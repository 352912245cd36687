#pragma once

#include "ZQInfoShowRequest.h"

// The pre-class test's upload: the same endpoint and body as the room
// information, but every reply is taken.
class ZQPreClassTestUploadRequest : public ZQInfoShowRequest {
public:
    using ZQInfoShowRequest::ZQInfoShowRequest;
    static std::shared_ptr<ZQPreClassTestUploadRequest>
    requestWithClassroomId(const QString& classroomId, const QVariantMap& preClassTestResult) {
        return std::make_shared<ZQPreClassTestUploadRequest>(classroomId, preClassTestResult);
    }

    bool validResponse(const QJsonValue&) const override { return true; }
};
