#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page asks for the speakers; answered with the list.
class ZQJSPlaybackListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("playbackList")
};
