#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The audio test's progress, for the device-test page.
class ZQJSStartAudioRecordEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("startAudioRecord")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 status MEMBER status)
public:
    qint64 status = 0;
};
