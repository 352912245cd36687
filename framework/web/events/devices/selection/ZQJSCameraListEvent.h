#pragma once

#include "ZQJSDeviceListEvent.h"

// The page asks for the cameras.
class ZQJSCameraListEvent : public ZQJSDeviceListEvent {
    Q_GADGET
    ZQ_JS_EVENT("cameraList")
public:
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Camera; }
};
