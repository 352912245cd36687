/*
 * Carries two load figures to a page under "equipmentLoad", encoded from the properties. Each
 * figure can be set without the other.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The machine's processor and memory load for a page.
class ZQJSCpuUsageEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("equipmentLoad")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(std::optional<double> range MEMBER range)
    Q_PROPERTY(std::optional<double> memrange MEMBER memrange)
public:
    // Both start unset, so a missing reading stays distinct from a measured 0.
    std::optional<double> range;
    std::optional<double> memrange;
};
