#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The level of the room's ping, for the page. Nothing sends it.
class ZQJSNativeRoomPingResultEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("nativeRoomPingResult")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString level MEMBER level)
public:
    QString level;
};
