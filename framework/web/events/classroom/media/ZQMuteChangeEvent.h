/*
 * Sends a "muteChange" message as an object of the fields that are set, plus "timestamp".
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <optional>

// A remote user muted or unmuted their audio.
class ZQMuteChangeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("muteChange")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(std::optional<double> userId MEMBER userId)
    Q_PROPERTY(std::optional<double> mute MEMBER mute)
public:
    // Both fields are optional, so a 0 that was set differs from no value.
    std::optional<double> userId;
    std::optional<double> mute;
};
