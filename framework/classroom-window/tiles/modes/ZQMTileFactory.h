#pragma once

#include "ZQMVideoModeServices.h"
#include "classroom-window/services/ZQMVideoModeFactory.h"

// Makes the native classroom's tiles: the kind follows who looks and at whom.
// No user is an empty seat. On the teacher's machine the teacher's own tile
// and the students' tiles; on a student's machine the own tile (the own id
// decides before the role), the teacher's tile and the classmates' tiles, the
// mock-single kind in a mock-single class. Each tile is set up before it is
// handed out.
class ZQMTileFactory : public ZQMVideoModeFactory {
public:
    explicit ZQMTileFactory(ZQMVideoModeServices services);

    ZQMVideoModePtr modeWithUser(const std::optional<ZQRoomUser>& user,
                                 std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                                 qint64 index, bool biunique) override;

private:
    ZQMVideoModeServices m_services;
};
