#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page asks for the media endpoint to be chosen again.
class ZQJSReChooseEpEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("restartChooseEpPoint")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
};
