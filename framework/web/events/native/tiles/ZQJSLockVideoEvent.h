#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The teacher's tiles locked or unlocked: the stage button and scaling.
class ZQJSLockVideoEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("lockVideo")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(bool willGoStage MEMBER willGoStage)
    Q_PROPERTY(bool willScale MEMBER willScale)
public:
    // The page sends one flag, "willScale" inside "data", for both permissions.
    bool willGoStage = false;
    bool willScale = false;

protected:
    QString jsonKeyForProperty(const QString& propertyName) const override {
        Q_UNUSED(propertyName)
        return QStringLiteral("data.willScale");
    }
};
