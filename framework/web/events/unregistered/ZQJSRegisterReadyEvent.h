#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A page has registered its handlers.
class ZQJSRegisterReadyEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("registerReady")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
};
