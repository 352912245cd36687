#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The measured network quality, for the device-test page: a level from 1
// (excellent) to 6 (down) as the downlink quality of user 0.
class ZQJSNetworkQualityEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("networkQuality")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 uid MEMBER uid)
    Q_PROPERTY(qint64 txQuality MEMBER txQuality)
    Q_PROPERTY(qint64 rxQuality MEMBER rxQuality)
public:
    qint64 uid = 0;
    qint64 txQuality = 0;
    qint64 rxQuality = 0;

    // The level of a measured bandwidth: above 20 gives 1, above 10 gives 3,
    // anything else (a missing speed too) 6.
    static qint64 qualityForSpeed(double speed);
};
