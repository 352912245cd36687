#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Courseware audio played on the page; nothing is done with it.
class ZQJSAudioPlayEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("audioPlay")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString audioSource MEMBER audioSource)
public:
    QString action;
    QString audioSource;
};
