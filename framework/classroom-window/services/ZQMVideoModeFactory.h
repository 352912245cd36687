#pragma once

#include "ZQMVideoMode.h"
#include "classroom/room/ZQRoomUser.h"

#include <memory>
#include <optional>

class ZQBaseLiveKit;
class ZQMLiveViewDelegate;

// Makes the tiles. No user gives a plain empty-seat tile; otherwise the kind
// follows the viewer's role and the participant's (teacher, own student,
// other student, disguised other student).
class ZQMVideoModeFactory {
public:
    virtual ~ZQMVideoModeFactory() = default;
    // The tile shares the room's media session, which its participant's node
    // uses, and reaches the window through the delegate.
    virtual ZQMVideoModePtr modeWithUser(const std::optional<ZQRoomUser>& user,
                                         std::shared_ptr<ZQBaseLiveKit> liveKit,
                                         ZQMLiveViewDelegate* delegate, qint64 index, bool biunique) = 0;
};
