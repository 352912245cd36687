#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The replay page tells the window where to continue playing.
class ZQJSPlayContinuousEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("playBySignal")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(qint64 time MEMBER time)
public:
    qint64 time = 0; // milliseconds into the lesson

    // Whole seconds into the lesson.
    qint64 seconds() const { return time / 1000; }
};
