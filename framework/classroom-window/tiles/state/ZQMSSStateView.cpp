/*
 * Shows one icon, for a closed microphone, in a row that stays hidden after setup. With no bar to
 * open, showCommand merely hides the row and hideCommand reveals it.
 */
#include "ZQMSSStateView.h"

#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/strip/ZQMUserInfoProtocol.h"

void ZQMSSStateView::setupView() {
    ZQMStateView::setupView();
    if (isPlaceHolderUser())
        viewUser()->userInfoView()->hide();
    viewUser()->configureStar();
}

void ZQMSSStateView::refreshStateBy(quint64 mask) {
    rebuildIcons(mask, {{ZQMStateBit::MicrophoneClosed, ZQMStateMicoClose}});
}

void ZQMSSStateView::showCommand() {
    showStateInfo(false);
}

void ZQMSSStateView::hideCommand() {
    showStateInfo(true);
}
