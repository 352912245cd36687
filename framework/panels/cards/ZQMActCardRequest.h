#pragma once

#include "http/ZQRequest.h"

// A student's act-card score in a classroom.
class ZQMActCardRequest : public ZQRequest {
public:
    ZQMActCardRequest(QString classroomID = {}, QString studentID = {})
        : m_classroomID(std::move(classroomID))
        , m_studentID(std::move(studentID)) {}
    static std::shared_ptr<ZQMActCardRequest> requestWithClassroomID(const QString& classroomID,
                                                                     const QString& studentID) {
        return std::make_shared<ZQMActCardRequest>(classroomID, studentID);
    }

    const QString& classroomID() const { return m_classroomID; }
    const QString& studentID() const { return m_studentID; }

    QString requestUrl() const override;
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override;
    // The "score" of the student's entry; the number 0 when it has none or
    // there is no such entry.
    QVariant parseJSON(const QJsonValue& data) override;

private:
    QString m_classroomID;
    QString m_studentID;
};
