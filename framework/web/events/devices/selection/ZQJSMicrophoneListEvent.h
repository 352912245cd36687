#pragma once

#include "ZQJSDeviceListEvent.h"

// The page asks for the microphones.
class ZQJSMicrophoneListEvent : public ZQJSDeviceListEvent {
    Q_GADGET
    ZQ_JS_EVENT("microphoneList")
public:
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Microphone; }
};
