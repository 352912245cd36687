#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Class has begun, or has not begun yet.
class ZQJSStartClassEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("classStart")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(bool isStart MEMBER isStart)
public:
    bool isStart = false;
};
