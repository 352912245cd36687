#include "ZQRoomInfoRequest.h"

#include "ZQRoomInfo.h"
#include "http/ZQAPIConstants.h"
#include "platform/settings/ZQSettings.h"

#include <QUrl>

QString ZQRoomInfoRequest::requestUrl() const {
    // The id and the token are escaped so that neither can change the path or add query fields.
    return QStringLiteral("%1://%2/online-classroom/api/v1/classroom/%3/roomInfo?token=%4")
        .arg(ZQAPIHost::scheme(ZQSettings::ClassroomService), m_switchDomain,
             QString::fromLatin1(QUrl::toPercentEncoding(m_roomID)),
             QString::fromLatin1(QUrl::toPercentEncoding(m_roomToken)));
}

QVariant ZQRoomInfoRequest::parseJSON(const QJsonValue& data) {
    const std::optional<ZQRoomInfo> room = ZQBaseObject::initWithInfo<ZQRoomInfo>(data);
    return room ? QVariant::fromValue(*room) : QVariant();
}
