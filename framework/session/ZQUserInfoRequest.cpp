/*
 * Picks the profile service by user type, accepts a reply only with that service's success code
 * and turns its data into a ZQUser.
 */
#include "ZQUserInfoRequest.h"

#include "ZQUser.h"
#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"

#include <QJsonObject>

QString ZQUserInfoRequest::requestUrl() const {
    if (m_userType == 1)
        return Enviroment::decorateURLString(ZQ_USERINFO_API_TEACHER());
    if (m_userType == 0)
        return Enviroment::decorateURLString(ZQ_USERINFO_API_STUDENT());
    return QString();
}

bool ZQUserInfoRequest::validResponse(const QJsonValue& response) const {
    if (!response.isObject())
        return false;
    // A reply without a readable code fails too. For a teacher, code 200 is refused although it
    // means success for a student.
    const std::optional<qint64> code = replyCode(response.toObject());
    return code && *code == (m_userType == 1 ? 0 : 200);
}

QVariant ZQUserInfoRequest::parseJSON(const QJsonValue& data) {
    const std::optional<ZQUser> user = ZQBaseObject::initWithInfo<ZQUser>(data);
    return user ? QVariant::fromValue(*user) : QVariant();
}
