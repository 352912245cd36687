#pragma once

#include "ZQRoomStrategyItem.h"

// A record whose flag says that the class has begun.
class ZQSClassState : public ZQRoomStrategyItem {
public:
    static constexpr const char* FlagKey = "isClassBegan";
    ZQSClassState()
        : ZQRoomStrategyItem(FlagKey) {}
    bool isClassBegan() const { return flag; }
};
