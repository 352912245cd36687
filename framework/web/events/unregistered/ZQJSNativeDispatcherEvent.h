#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A page asks for the endpoint choice.
class ZQJSNativeDispatcherEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("nativeDispatcher")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
};
