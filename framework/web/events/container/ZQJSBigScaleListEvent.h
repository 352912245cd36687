/*
 * Declares the "bigScaleList" message, which is decoded from an object.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QStringList>
#include <optional>

// The page suffixes that get the wide window.
class ZQJSBigScaleListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("bigScaleList")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(std::optional<QStringList> urlSuffixs MEMBER urlSuffixs)
public:
    // Starts without a value, so an unset list stays distinct from an empty one.
    std::optional<QStringList> urlSuffixs;
};
