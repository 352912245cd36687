#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page picks the camera by its device id.
class ZQJSSelectCameraEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("selectCamera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString deviceId MEMBER deviceId)
public:
    QString deviceId;
};
