/*
 * Declares the "selectMicrophone" message, which inherits its device id field.
 */
#pragma once

#include "ZQJSSelectDeviceEvent.h"

// The page picks the microphone.
class ZQJSSelectMicrophoneEvent : public ZQJSSelectDeviceEvent {
    Q_GADGET
    ZQ_JS_EVENT("selectMicrophone")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
public:
    // The base class's deviceItem() pairs this type with the id.
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Microphone; }
};
