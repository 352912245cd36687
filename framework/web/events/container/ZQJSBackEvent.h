#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page wants to go back to its list.
class ZQJSBackEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("returnToList")
};
