#pragma once

#include "ZQRoomStrategy.h"
#include "ZQSClassState.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

// Records of whether a class has begun.
class ZQClassStateStrategy : public ZQRoomStrategy<ZQSClassState> {
public:
    using ZQRoomStrategy::ZQRoomStrategy;
    QString identifier() const override { return QLatin1String(ZQUserDefaultsKeys::RoomStateStrategy); }
};
