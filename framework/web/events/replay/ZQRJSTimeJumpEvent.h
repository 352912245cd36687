#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Playback was moved: where to, and how long the teacher's recording is, for
// the replay page.
class ZQRJSTimeJumpEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("timeReplayJump")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 time MEMBER time)
    Q_PROPERTY(qint64 duration MEMBER duration)
public:
    qint64 time = 0;     // milliseconds into the teacher's recording
    qint64 duration = 0; // the teacher's recording's length in milliseconds
};
