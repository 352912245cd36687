#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/unregistered/models/ZQJSBridgeToast.h"

// Toasts for a page to show, sent as an array.
class ZQJSWebToastEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("toast")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByList, .encodingField = "toasts"})
    Q_PROPERTY(QList<ZQJSBridgeToast> toasts MEMBER toasts)
public:
    QList<ZQJSBridgeToast> toasts;
};
