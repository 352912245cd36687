#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The teacher's speed test.
class ZQTrNetworkSpeedEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("networkSpeed")
};
