#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page picks the speaker by its device id.
class ZQJSSelectPlaybackEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("selectPlayback")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString deviceId MEMBER deviceId)
public:
    QString deviceId;
};
