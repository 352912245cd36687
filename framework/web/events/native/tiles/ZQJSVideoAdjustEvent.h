#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The encoder settings the page wants for one user's video.
class ZQJSVideoAdjustEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("videoAdjust")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(qint64 uid MEMBER uid)
    Q_PROPERTY(qint64 width MEMBER width)
    Q_PROPERTY(qint64 height MEMBER height)
    Q_PROPERTY(qint64 fr MEMBER fr)
    Q_PROPERTY(qint64 br MEMBER br)
public:
    qint64 uid = 0;
    qint64 width = 0;  // pixels
    qint64 height = 0; // pixels
    qint64 fr = 0;     // frame rate
    qint64 br = 0;     // bit rate
};
