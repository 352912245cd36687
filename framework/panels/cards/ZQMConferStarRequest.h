#pragma once

#include "http/ZQRequest.h"

// Awards a student the star card (card "5") in a classroom.
class ZQMConferStarRequest : public ZQRequest {
public:
    ZQMConferStarRequest(QString classroomID, const QJsonValue& teacherID, const QJsonValue& studentID);
    // Nothing when the classroom, the teacher or the student is missing.
    static std::shared_ptr<ZQMConferStarRequest> requestWithClassroomID(const QString& classroomID,
                                                                        const QJsonValue& teacherID,
                                                                        const QJsonValue& studentID);

    const QString& classroomID() const { return m_classroomID; }

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    QString m_classroomID;
};
