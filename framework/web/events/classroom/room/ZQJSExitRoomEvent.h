#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The client leaves the room's media; uid is the own user of the room entry.
class ZQJSExitRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("exitRoom")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(quint64 uid MEMBER uid)
public:
    quint64 uid = 0;
};
