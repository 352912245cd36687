#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// A page asks what the courseware cache holds. No page state or business takes it, so the page gets no
// action.
class ZQMGetNativeCacheStatsEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("getNativeCacheStats")
};
