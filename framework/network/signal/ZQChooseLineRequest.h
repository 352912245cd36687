#pragma once

#include "http/ZQRequest.h"

// The signal node's answer for one room. The whole answer object is read as a
// ZQRoomSignalModel; the result is the model, or nothing when the answer is
// not an object.
//
// A node that takes the connection and never answers holds the poll for the
// whole time-out, and polls do not overlap: the owner hears of the third
// failure after about three time-outs and two poll intervals, so the time-out
// is kept short of the sender's default.
class ZQChooseLineRequest : public ZQRequest {
public:
    static constexpr int TimeoutMs = 20000;

    explicit ZQChooseLineRequest(QString roomId = {}, int timeoutMs = TimeoutMs)
        : m_roomId(std::move(roomId))
        , m_timeoutMs(timeoutMs) {}

    static std::shared_ptr<ZQChooseLineRequest> requestWithRoomId(const QString& roomId,
                                                                  int timeoutMs = TimeoutMs) {
        return std::make_shared<ZQChooseLineRequest>(roomId, timeoutMs);
    }

    // The signal-node endpoint as the failure records name it, without a room.
    static QString serviceUrl();

    const QString& roomId() const { return m_roomId; }

    QString requestUrl() const override;
    double timeout() const override { return m_timeoutMs / 1000.0; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    QVariant parseJSON(const QJsonValue& data) override;

private:
    QString m_roomId;
    int m_timeoutMs;
};
