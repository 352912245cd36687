#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// A page asks how the courseware downloads stand. No page state or business takes it, so the page gets no
// action.
class ZQMGetResDownloadStatsEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("getResDownloadStats")
};
