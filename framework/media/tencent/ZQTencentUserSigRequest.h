#pragma once

#include "http/ZQRequest.h"

// A room's Tencent signature from the platform's internal test API: a GET of
// "/online-classroom/api/v1/signal/nodes/<classroom id>" there, valid only
// with the reply's "code" 200, its result the reply's "data".
class ZQTencentUserSigRequest : public ZQRequest {
public:
    static std::shared_ptr<ZQTencentUserSigRequest> requestWithClassroomID(const QString& classroomID);

    QString classroomID() const { return m_classroomID; }

    // The classroom id is one path segment, percent-encoded.
    QString requestUrl() const override;
    bool validResponse(const QJsonValue& response) const override;

private:
    QString m_classroomID;
};
