#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// A page asks the courseware cache to stop downloading. No page state or business takes it, so the page gets
// no action.
class ZQMStopResDownloadEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("stopResDownload")
};
