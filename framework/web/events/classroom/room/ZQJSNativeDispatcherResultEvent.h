#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The endpoint choice's outcome: "1" with the best endpoint and its delay, or
// "-1" with the node type and list URL only (delay and ip stay unset).
class ZQJSNativeDispatcherResultEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("nativeDispatcherResult")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString success MEMBER success)
    Q_PROPERTY(QString delay MEMBER delay)
    Q_PROPERTY(QString ip MEMBER ip)
    Q_PROPERTY(qint64 nodeType MEMBER nodeType)
    Q_PROPERTY(QString epListUrl MEMBER epListUrl)
public:
    QString success;
    QString delay;
    QString ip;
    qint64 nodeType = 0;
    QString epListUrl;
};
