/*
 * Declares the "selectCamera" message, which inherits its device id field.
 */
#pragma once

#include "ZQJSSelectDeviceEvent.h"

// The page picks the camera.
class ZQJSSelectCameraEvent : public ZQJSSelectDeviceEvent {
    Q_GADGET
    ZQ_JS_EVENT("selectCamera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
public:
    // The base class's deviceItem() takes the item's type from here.
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Camera; }
};
