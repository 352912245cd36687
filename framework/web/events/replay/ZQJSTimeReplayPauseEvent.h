#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The replay paused: the master player's time, for the page.
class ZQJSTimeReplayPauseEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("timeReplayPause")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 time MEMBER time)
public:
    qint64 time = 0; // milliseconds into the lesson
};
