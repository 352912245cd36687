#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page's room entry was handled: the machine's class and, in the native
// classroom, the board's offsets.
class ZQJSEnterRoomSuccessEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("enterRoomSuccess")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(bool isOldDevice MEMBER isOldDevice)
    Q_PROPERTY(bool isMiddleDevice MEMBER isMiddleDevice)
    Q_PROPERTY(double board_top MEMBER board_top)
    Q_PROPERTY(double board_left MEMBER board_left)
public:
    bool isOldDevice = false;
    bool isMiddleDevice = false;
    double board_top = 0;
    double board_left = 0;
};
