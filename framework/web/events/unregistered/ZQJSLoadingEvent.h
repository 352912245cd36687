/*
 * Carries a page's "loading" message, decoded from an object into one action text.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A page's loading state.
class ZQJSLoadingEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("loading")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString action MEMBER action)
public:
    // Kept as free text; no set of accepted values is enforced here.
    QString action;
};
