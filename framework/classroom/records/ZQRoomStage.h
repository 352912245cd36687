#pragma once

#include "ZQRoomStrategyItem.h"

// A record whose flag says that all students were put on stage.
class ZQRoomStage : public ZQRoomStrategyItem {
public:
    static constexpr const char* FlagKey = "isOnStage";
    ZQRoomStage()
        : ZQRoomStrategyItem(FlagKey) {}
    bool isOnStage() const { return flag; }
};
