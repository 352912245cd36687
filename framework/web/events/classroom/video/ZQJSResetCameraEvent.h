#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// One participant's video, or with all every video, goes back to its starting frame.
class ZQJSResetCameraEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("resetCamera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(bool all MEMBER all)
    Q_PROPERTY(qint64 uid MEMBER uid)
    Q_PROPERTY(qint64 role MEMBER role)
public:
    bool all = false;
    qint64 uid = 0;
    qint64 role = 0;
};
