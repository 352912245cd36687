#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// A page asks the courseware cache to download again. No page state or business takes it, so the page gets no
// action.
class ZQMStartResDownloadEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("startResDownload")
};
