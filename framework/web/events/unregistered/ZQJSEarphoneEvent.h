#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// No headset is connected.
class ZQJSEarphoneEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("headsetNoConnection")
};
