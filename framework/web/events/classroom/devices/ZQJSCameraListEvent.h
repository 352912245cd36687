#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page asks for the cameras; answered with the list.
class ZQJSCameraListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("cameraList")
};
