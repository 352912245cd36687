#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A student's classroom window is closing; only the time stamp goes along.
class ZQJSRoomWindowCloseEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("closeRoomClient")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
};
