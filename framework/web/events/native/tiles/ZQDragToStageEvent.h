#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A user dragged to the stage; the other big tiles go back to their frames.
class ZQDragToStageEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("dragUserToStage")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(qint64 uid MEMBER uid)
    Q_PROPERTY(qint64 role MEMBER role)
public:
    qint64 uid = 0;
    qint64 role = 0;
};
