#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page asks the client to quit.
class ZQJSExitApplicationEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("cardRoomClient")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString action MEMBER action)
public:
    QString action;
};
