#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The courseware page's command to the tiles: microphone, camera or mouse
// states of listed users, stars, cards, chat messages.
class ZQMJSClassRoomToClientEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("classroomToClient")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QJsonValue data MEMBER data)
    Q_PROPERTY(quint64 actionType READ actionType)
public:
    enum ActionType : quint64 {
        None = 0,
        Micro = 1,
        Camera = 2,
        Mouse = 3,
        Star = 4,
        Card = 5,
        StarCount = 6,
        Messages = 7,
    };

    QString type;
    QJsonValue data = QJsonValue(QJsonValue::Undefined);

    // The code of the type, found at the first read and kept; a non-zero code
    // the page sent as "actionType" wins over the type.
    quint64 actionType() const;

protected:
    void didFillWithInfo(const QJsonObject& info) override;

private:
    mutable quint64 m_actionType = None;
};
