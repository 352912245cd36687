#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"

// Cameras opened or closed on the page, one entry per participant.
class ZQJSCameraEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("camera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "cameraStatusList"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeDeviceStatus>> cameraStatusList MEMBER cameraStatusList)
public:
    std::optional<QList<ZQJSBridgeDeviceStatus>> cameraStatusList;
};
