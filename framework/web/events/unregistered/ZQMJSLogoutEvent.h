/*
 * Has no fields and configures only an encoding, so its name is the message.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The user logged out.
class ZQMJSLogoutEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("logout")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
};
