/*
 * Builds the PUT request that reports a room's endpoint, with the room id in the URL and
 * everything else in the JSON body.
 */
#include "ZQPutEpDataRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/qos/ZQQosEvent.h"

#include <QUrl>

std::shared_ptr<ZQPutEpDataRequest> ZQPutEpDataRequest::requestWithRoomId(const QString& roomId,
                                                                          const QString& epNode,
                                                                          const ZQQosContext& context) {
    return std::make_shared<ZQPutEpDataRequest>(roomId, body(epNode, context));
}

QJsonObject ZQPutEpDataRequest::body(const QString& epNode, const ZQQosContext& context) {
    const QJsonObject location = ZQCommonQosData::locationForQos(context);
    QJsonObject body;
    // A value that is not known leaves its key out.
    auto putKnown = [&](const char* key, const QJsonValue& value) {
        // A key missing from the location yields an undefined value, which is not a string, so it
        // is dropped just like an empty text.
        if (value.isString() && !value.toString().isEmpty())
            body.insert(QLatin1String(key), value);
    };
    putKnown("nation", location.value(QLatin1String("country")));
    putKnown("city", location.value(QLatin1String("city")));
    putKnown("epNode", epNode);
    putKnown("version", ZQDeviceInfo::appVersionString());
    body.insert(QStringLiteral("device"), QStringLiteral("mac"));
    return body;
}

// A room id "a/b" becomes "a%2Fb". Both values go to a single arg() call, which replaces the
// markers in one pass; with chained calls, a "%2" inside the first value would be taken for a
// marker.
QString ZQPutEpDataRequest::requestUrl() const {
    // The id is one path segment: a "/", "?" or "#" in it cannot reach another path.
    return QStringLiteral("%1/%2").arg(Enviroment::decorateURLString(ZQ_PUTEP_DATA_API()),
                                       QString::fromLatin1(QUrl::toPercentEncoding(m_roomId)));
}
