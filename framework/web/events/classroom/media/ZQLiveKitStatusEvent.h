#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The own media connection: 1 connected (joined, rejoined or recovered), 0 lost.
class ZQLiveKitStatusEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("agoraNetworkQuality")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 isOnline MEMBER isOnline)
public:
    qint64 isOnline = 0;
};
