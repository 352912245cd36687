#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"

// Microphones opened or closed on the page, one entry per participant.
class ZQJSMicrophoneEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("microphone")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "microphoneList"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeDeviceStatus>> microphoneList MEMBER microphoneList)
public:
    std::optional<QList<ZQJSBridgeDeviceStatus>> microphoneList;
};
