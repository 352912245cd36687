/*
 * Declares the "selectPlayback" message, which inherits its device id field.
 */
#pragma once

#include "ZQJSSelectDeviceEvent.h"

// The page picks the speaker.
class ZQJSSelectPlaybackEvent : public ZQJSSelectDeviceEvent {
    Q_GADGET
    ZQ_JS_EVENT("selectPlayback")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
public:
    // Makes the base class's deviceItem() describe a speaker.
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Speaker; }
};
