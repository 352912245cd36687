/*
 * Carries the page's name to the program in one text field, read from the message's parameters
 * object.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A page names itself once loaded.
class ZQJSPageReadyEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("pageReady")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString page MEMBER page)
public:
    QString page;
};
