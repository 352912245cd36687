#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The teacher's machine test.
class ZQTrItTestEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("trITtest")
};
