#pragma once

#include "http/ZQRequest.h"

// The signal node's answer for one room. The whole answer object is read as a
// ZQRoomSignalModel; the result is the model, or nothing when the answer is
// not an object.
class ZQChooseLineRequest : public ZQRequest {
public:
    explicit ZQChooseLineRequest(QString roomId = {})
        : m_roomId(std::move(roomId)) {}

    static std::shared_ptr<ZQChooseLineRequest> requestWithRoomId(const QString& roomId) {
        return std::make_shared<ZQChooseLineRequest>(roomId);
    }

    // The signal-node endpoint as the failure records name it, without a room.
    static QString serviceUrl();

    const QString& roomId() const { return m_roomId; }

    QString requestUrl() const override;
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    QVariant parseJSON(const QJsonValue& data) override;

private:
    QString m_roomId;
};
