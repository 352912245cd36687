#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page makes the client leave the room, with or without the class-type alert.
class ZQJSForceEixtRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("forceExitRoom")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(bool exitRoom MEMBER exitRoom)
    Q_PROPERTY(bool alert MEMBER alert)
public:
    bool exitRoom = false;
    bool alert = false;
};
