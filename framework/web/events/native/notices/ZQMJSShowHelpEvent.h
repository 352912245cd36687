#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page opens the help panel.
class ZQMJSShowHelpEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("showHelp")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
};
