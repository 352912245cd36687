/*
 * Builds the address for one student's score and finds that student's entry in the
 * "allStudentScore" list of the answer.
 */
#include "ZQMActCardRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/ZQBaseObject.h"

#include <QJsonArray>
#include <QJsonObject>

QString ZQMActCardRequest::requestUrl() const {
    return ZQM_SENDSTAR_API() + m_classroomID + QStringLiteral("/student/") + m_studentID;
}

QJsonValue ZQMActCardRequest::jsonObjectFromResponseObject(const QJsonValue& response) const {
    // An answer that is no object, or lacks the key, gives an undefined value; parseJSON() then
    // sees an empty array and returns 0.
    return response.toObject().value(QLatin1String("allStudentScore"));
}

QVariant ZQMActCardRequest::parseJSON(const QJsonValue& data) {
    for (const QJsonValue& entry : data.toArray()) {
        const QJsonObject object = entry.toObject();
        const QString studentId =
            ZQModelJson::convert(object.value(QLatin1String("studentId")), QMetaType::fromType<QString>())
                .toString();
        // The contains() test keeps an entry without an id from being taken for a student whose id
        // is empty. The first match decides.
        if (!object.contains(QLatin1String("studentId")) || studentId != m_studentID)
            continue;
        const QJsonValue score = object.value(QLatin1String("score"));
        // The score keeps its JSON type, so a score sent as a string comes back as a string.
        return score.isUndefined() || score.isNull() ? QVariant(0) : score.toVariant();
    }
    return QVariant(0);
}
