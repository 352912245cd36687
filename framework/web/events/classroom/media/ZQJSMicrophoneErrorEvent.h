#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The engine reported a microphone error; uid is the own user.
class ZQJSMicrophoneErrorEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("microphoneError")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 code MEMBER code)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(qint64 uid MEMBER uid)
public:
    qint64 code = 0;
    QString message;
    qint64 uid = 0;
};
