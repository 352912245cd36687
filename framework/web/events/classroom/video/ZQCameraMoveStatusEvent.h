#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Whether the teacher may drag video tiles, and what to show when not.
class ZQCameraMoveStatusEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("cameraMoveStatus")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(bool type MEMBER type)
    Q_PROPERTY(QString msg MEMBER msg)
public:
    bool type = false;
    QString msg;
};
