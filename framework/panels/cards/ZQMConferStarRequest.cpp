/*
 * Builds the request that gives one student a card: the body is put together in the constructor
 * and the classroom goes into the address.
 */
#include "ZQMConferStarRequest.h"

#include "http/ZQAPIConstants.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Only undefined, null and the empty string count as missing; a number counts as present, even 0.
bool isMissing(const QJsonValue& value) {
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty());
}
} // namespace

// The ids go into the body with the JSON type they came with, the student's as the only element of
// a list. Nothing is checked here; that is done in requestWithClassroomID().
ZQMConferStarRequest::ZQMConferStarRequest(QString classroomID, const QJsonValue& teacherID,
                                           const QJsonValue& studentID)
    : ZQRequest(QJsonObject{
          {QStringLiteral("actionList"),
           QJsonArray{QJsonObject{{QStringLiteral("cardId"), QStringLiteral("5")},
                                  {QStringLiteral("studentIds"), QJsonArray{studentID}}}}},
          {QStringLiteral("teacherId"), teacherID},
      })
    , m_classroomID(std::move(classroomID)) {}

std::shared_ptr<ZQMConferStarRequest>
ZQMConferStarRequest::requestWithClassroomID(const QString& classroomID, const QJsonValue& teacherID,
                                             const QJsonValue& studentID) {
    // Callers must be ready for a null result when one of the three ids is missing.
    if (classroomID.isEmpty() || isMissing(teacherID) || isMissing(studentID))
        return nullptr;
    return std::make_shared<ZQMConferStarRequest>(classroomID, teacherID, studentID);
}

QString ZQMConferStarRequest::requestUrl() const {
    return ZQM_ACTCARD_SCORE_API() + m_classroomID + QStringLiteral("/add");
}
