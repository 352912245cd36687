/*
 * Builds the update address: teacher 12 and timeslot 34 give the gateway's host base followed by
 * /teacher/api/v1/home/12/timeslot/34/updateLevel.
 */
#include "ZQTimeslotUpdateRequest.h"

#include "platform/settings/ZQSettings.h"

QString ZQTimeslotUpdateRequest::requestUrl() const {
    return ZQSettings::shared().hostBase(ZQSettings::ApiGateway) + QStringLiteral("/teacher/api/v1/home/") +
           QString::number(m_teacherId) + QStringLiteral("/timeslot/") + QString::number(m_timeslotId) +
           QStringLiteral("/updateLevel");
}
