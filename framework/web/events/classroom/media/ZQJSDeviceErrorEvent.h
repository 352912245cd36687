#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Any other engine error: the error's device kind, the program's code and its message.
class ZQJSDeviceErrorEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("error")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(qint64 code MEMBER code)
    Q_PROPERTY(QString message MEMBER message)
public:
    QString type;
    qint64 code = 0;
    QString message;
};
