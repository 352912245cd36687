#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The user left the room on the page.
class ZQJSLeaveClassEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("leaveRoom")
};
