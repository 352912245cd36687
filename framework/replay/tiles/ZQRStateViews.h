#pragma once

#include "classroom-window/tiles/state/ZQMSSStateView.h"
#include "classroom-window/tiles/state/ZQMSTStateView.h"
#include "classroom-window/tiles/state/ZQMStudentStateView.h"

// The state overlays of replay tiles: the classroom's overlays carrying the
// replay's user strip.

// The teacher's tile.
class ZQRSTStateView : public ZQMSTStateView {
    Q_OBJECT
public:
    using ZQMSTStateView::ZQMSTStateView;

protected:
    ZQMUserInfoProtocol* makeViewUser() override;
};

// The watcher's own tile.
class ZQRStudentStateView : public ZQMStudentStateView {
    Q_OBJECT
public:
    using ZQMStudentStateView::ZQMStudentStateView;

protected:
    ZQMUserInfoProtocol* makeViewUser() override;
};

// Another student's tile: it never shows a state icon.
class ZQRSSStateView : public ZQMSSStateView {
    Q_OBJECT
public:
    using ZQMSSStateView::ZQMSSStateView;

    void refreshStateBy(quint64 mask) override;

protected:
    ZQMUserInfoProtocol* makeViewUser() override;
};

namespace ZQRStateFactory {
// A new overlay for the tile of user `userId` with participant role `role`
// (1 the teacher), watched by `ownerId`.
ZQMStateView* viewForUser(quint64 userId, quint64 role, quint64 ownerId, ZQMStateView::Services services,
                          QWidget* parent = nullptr);
} // namespace ZQRStateFactory
