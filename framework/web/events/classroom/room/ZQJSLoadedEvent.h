#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The classroom page has loaded; its parameters are not read.
class ZQJSLoadedEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("pageReady")
};
