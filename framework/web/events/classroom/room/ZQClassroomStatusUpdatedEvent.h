#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The room was refreshed ("refresh") or the user put out of it ("kickoff").
class ZQClassroomStatusUpdatedEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("classroomStatusUpdated")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString action MEMBER action)
public:
    QString action;
};
