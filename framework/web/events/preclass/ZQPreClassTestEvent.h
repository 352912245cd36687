#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The teacher's pre-class page asks for the machine and network test of a
// classroom; answered with the result once it has been uploaded.
class ZQPreClassTestEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("preClassTest")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString classroomId MEMBER classroomId)
public:
    quint64 uid = 0;
    // The courseware's address.
    QString url;
    QString classroomId;
};
