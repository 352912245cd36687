#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QJsonObject>

// Who is connected to the media channel: one member per participant, named by
// the user id as decimal text, true when connected. Sent as the object itself.
class ZQLiveKitOnlineEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientOnlineUsers")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByObjectField, .encodingField = "onlineData"})
    Q_PROPERTY(QJsonObject onlineData MEMBER onlineData)
public:
    QJsonObject onlineData;
};
