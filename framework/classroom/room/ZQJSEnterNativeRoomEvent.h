#pragma once

#include "ZQRoomInfo.h"
#include "web/bridge/ZQJSBridgeEvent.h"

#include <optional>

// The courseware page of the native classroom hands over its room: the
// whole parameters are the room model.
class ZQJSEnterNativeRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("enterNativeRoom")
    Q_PROPERTY(std::optional<ZQRoomInfo> roomInfo MEMBER roomInfo)
public:
    std::optional<ZQRoomInfo> roomInfo; // none unless the parameters are an object

    void decodeParams() override;
};
