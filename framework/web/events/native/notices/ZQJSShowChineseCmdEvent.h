#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page opens the teacher's command panel.
class ZQJSShowChineseCmdEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("showChineseCmd")
};
