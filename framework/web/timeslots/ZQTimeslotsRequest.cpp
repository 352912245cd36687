/*
 * Puts the teacher's id into the gateway address: 12 gives a path of
 * /teacher/api/v1/home/12/timeslots.
 */
#include "ZQTimeslotsRequest.h"

#include "platform/settings/ZQSettings.h"

QString ZQTimeslotsRequest::requestUrl() const {
    return ZQSettings::shared().hostBase(ZQSettings::ApiGateway) + QStringLiteral("/teacher/api/v1/home/") +
           QString::number(m_teacherId) + QStringLiteral("/timeslots");
}
