#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// How often each user has been on stage; the handler reads the parameters.
class ZQStageCountEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("stageCount")
};
