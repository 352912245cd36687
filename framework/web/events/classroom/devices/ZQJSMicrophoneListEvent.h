#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page asks for the microphones; answered with the list.
class ZQJSMicrophoneListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("microphoneList")
};
