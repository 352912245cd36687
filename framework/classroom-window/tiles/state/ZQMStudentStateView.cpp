/*
 * Keeps the student's own icons in view: setup reveals the row that the base class hides, and both
 * hide-all calls are emptied so they leave it alone. A direct showStateInfo(false) still hides it.
 */
#include "ZQMStudentStateView.h"

#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/strip/ZQMUserInfoProtocol.h"

void ZQMStudentStateView::setupView() {
    ZQMStateView::setupView();
    showStateInfo(true);
    viewUser()->configureStar();
}

void ZQMStudentStateView::refreshStateBy(quint64 mask) {
    rebuildIcons(mask, {{ZQMStateBit::MicrophoneClosed, ZQMStateMicoClose},
                        {ZQMStateBit::CameraClosed, ZQMStateCameraClose},
                        {ZQMStateBit::MouseProhibited, ZQMStateMouseClose}});
}

void ZQMStudentStateView::hideAllState() {}

void ZQMStudentStateView::hideAllStateIgnoreMouse() {}
