#pragma once

#include "ZQJSDeviceListEvent.h"

// The page asks for the speakers.
class ZQJSPlaybackListEvent : public ZQJSDeviceListEvent {
    Q_GADGET
    ZQ_JS_EVENT("playbackList")
public:
    ZQDeviceItem::Type deviceType() const override { return ZQDeviceItem::Speaker; }
};
