#pragma once

#include "ZQRoomStrategyItem.h"

// A record whose flag says that the tile is in big video mode.
class ZQBigMode : public ZQRoomStrategyItem {
public:
    static constexpr const char* FlagKey = "isBigMode";
    ZQBigMode()
        : ZQRoomStrategyItem(FlagKey) {}
    bool isBigMode() const { return flag; }
};
