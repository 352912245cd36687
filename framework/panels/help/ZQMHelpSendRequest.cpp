/*
 * Chooses the ticket endpoint by role and reduces the reply to its status.
 */
#include "ZQMHelpSendRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"
#include "session/ZQRoleSource.h"

#include <QJsonObject>

QString ZQMHelpSendRequest::requestUrl() const {
    return Enviroment::decorateURLString(m_role.isTeacher() ? ZQM_SENDHELP_API_TEACHER()
                                                            : ZQM_SENDHELP_API_STUDENT());
}

QVariant ZQMHelpSendRequest::parseJSON(const QJsonValue& data) {
    const QJsonObject reply = data.toObject();
    // A missing status gives an invalid QVariant, which differs from a status that is present but
    // null.
    if (!reply.contains(QLatin1String("status")))
        return {};
    return reply.value(QLatin1String("status")).toVariant();
}
