#pragma once

#include "http/ZQRequest.h"

#include <QJsonObject>

class ZQQosContext;

// Tells the platform which endpoint this terminal uses in a room. The whole
// answer object is the result.
class ZQPutEpDataRequest : public ZQRequest {
public:
    ZQPutEpDataRequest(QString roomId, QJsonObject body)
        : ZQRequest(std::move(body))
        , m_roomId(std::move(roomId)) {}

    // The body names the endpoint, the place the QoS records know, the
    // application's version and the device kind.
    static std::shared_ptr<ZQPutEpDataRequest> requestWithRoomId(const QString& roomId, const QString& epNode,
                                                                 const ZQQosContext& context);
    static QJsonObject body(const QString& epNode, const ZQQosContext& context);

    const QString& roomId() const { return m_roomId; }

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("put"); }
    SerializeType serializeType() const override { return Json; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    QString m_roomId;
};
