#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The cards each user starts from; the handler reads the parameters.
class ZQJSInitCardEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("initCard")
};
