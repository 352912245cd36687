#pragma once

#include "ZQBigMode.h"
#include "ZQRoomStrategy.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

// Records of whether a tile is in big video mode, by classroom id and user id.
class ZQBigModeStrategy : public ZQRoomStrategy<ZQBigMode> {
public:
    using ZQRoomStrategy::ZQRoomStrategy;
    QString identifier() const override { return QLatin1String(ZQUserDefaultsKeys::BigModeStrategy); }
};
