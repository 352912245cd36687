#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Opens a link in the user's browser ("browser") or in the client ("app").
class ZQJSOpenUrlEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("openUrl")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString type MEMBER type)
public:
    QString url;
    QString type;
};
