/*
 * Carries one text both ways: read from the parameters object on arrival, written out by the model
 * on sending.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The login token, in either direction.
class ZQMJSLoginEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("login")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject,
                  .encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString token MEMBER token)
public:
    QString token;
};
