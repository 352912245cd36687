#pragma once

#include "http/ZQRequest.h"

// The room information of a classroom, asked of one of the room-information
// hosts (set with setSwitchDomain, a host name with an optional port). Every
// reply is taken; the result is the room (ZQRoomInfo) made from its "data"
// object, or nothing when "data" is not an object.
class ZQRoomInfoRequest : public ZQRequest {
public:
    ZQRoomInfoRequest(QString roomID = {}, QString roomToken = {})
        : m_roomID(std::move(roomID))
        , m_roomToken(std::move(roomToken)) {}
    static std::shared_ptr<ZQRoomInfoRequest> requestWithRoomID(const QString& roomID,
                                                                const QString& roomToken) {
        return std::make_shared<ZQRoomInfoRequest>(roomID, roomToken);
    }

    const QString& roomID() const { return m_roomID; }
    const QString& roomToken() const { return m_roomToken; }
    const QString& switchDomain() const { return m_switchDomain; }
    void setSwitchDomain(const QString& host) { m_switchDomain = host; }

    // The hosts are classroom-service hosts and take that role's scheme (https
    // by default), since the room token rides in the query.
    QString requestUrl() const override;
    bool validResponse(const QJsonValue&) const override { return true; }
    QVariant parseJSON(const QJsonValue& data) override;

private:
    QString m_roomID;
    QString m_roomToken;
    QString m_switchDomain;
};
