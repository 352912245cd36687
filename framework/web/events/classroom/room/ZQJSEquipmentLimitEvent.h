#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page lowers or restores the video quality: "open" no limit, "close"
// limited, "speed" fluent.
class ZQJSEquipmentLimitEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("downGrading")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    // Declared before action, whose setter derives them, so that the page's text wins.
    Q_PROPERTY(bool isLimit MEMBER isLimit)
    Q_PROPERTY(bool isFluent MEMBER isFluent)
    Q_PROPERTY(QString action READ action WRITE setAction)
public:
    bool isLimit = false;
    bool isFluent = false;

    QString action() const { return m_action; }
    // A text outside the three keeps both flags as they were.
    void setAction(const QString& action);

private:
    QString m_action;
};
