#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page asks for the media endpoint to be chosen again.
class ZQJSReChooseEpEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("restartChooseEpPoint")
};
