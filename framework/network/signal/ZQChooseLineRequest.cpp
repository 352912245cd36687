#include "ZQChooseLineRequest.h"

#include "ZQRoomSignalModel.h"
#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"

#include <QUrl>

QString ZQChooseLineRequest::serviceUrl() {
    return Enviroment::decorateURLString(ZQ_PING_LINE_API());
}

QString ZQChooseLineRequest::requestUrl() const {
    // The id is one path segment: a "/", "?" or "#" in it cannot reach another path.
    return QStringLiteral("%1/%2").arg(serviceUrl(), QString::fromLatin1(QUrl::toPercentEncoding(m_roomId)));
}

QVariant ZQChooseLineRequest::parseJSON(const QJsonValue& data) {
    const std::optional<ZQRoomSignalModel> model = ZQBaseObject::initWithInfo<ZQRoomSignalModel>(data);
    return model ? QVariant::fromValue(*model) : QVariant();
}
