/*
 * Picks the overlay for a replay tile by whose tile it is; the three overlay classes here put a
 * ZQRUserInfoView, parented to the overlay, in place as the user strip.
 */
#include "ZQRStateViews.h"

#include "ZQRUserInfoView.h"

ZQMUserInfoProtocol* ZQRSTStateView::makeViewUser() {
    return new ZQRUserInfoView(this);
}

ZQMUserInfoProtocol* ZQRStudentStateView::makeViewUser() {
    return new ZQRUserInfoView(this);
}

ZQMUserInfoProtocol* ZQRSSStateView::makeViewUser() {
    return new ZQRUserInfoView(this);
}

void ZQRSSStateView::refreshStateBy(quint64) {}

ZQMStateView* ZQRStateFactory::viewForUser(quint64 userId, quint64 role, quint64 ownerId,
                                           ZQMStateView::Services services, QWidget* parent) {
    constexpr quint64 TeacherRole = 1;
    if (role == TeacherRole)
        return ZQMStateView::make<ZQRSTStateView>(false, services, parent);
    // Tested after the role, so a teacher watching the replay gets the teacher's overlay.
    if (userId == ownerId)
        return ZQMStateView::make<ZQRStudentStateView>(false, services, parent);
    return ZQMStateView::make<ZQRSSStateView>(false, services, parent);
}
