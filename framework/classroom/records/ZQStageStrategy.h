#pragma once

#include "ZQRoomStage.h"
#include "ZQRoomStrategy.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

// Records of whether all students were put on stage, by classroom id.
class ZQStageStrategy : public ZQRoomStrategy<ZQRoomStage> {
public:
    using ZQRoomStrategy::ZQRoomStrategy;
    QString identifier() const override { return QLatin1String(ZQUserDefaultsKeys::RoomStrategy); }
};
