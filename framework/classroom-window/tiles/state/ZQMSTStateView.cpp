/*
 * Reveals the icon row at setup, because the base class leaves it hidden, and shows it again on
 * either command call; hideAllState can still hide it.
 */
#include "ZQMSTStateView.h"

#include "classroom-window/tiles/ZQMTileImageNames.h"

void ZQMSTStateView::setupView() {
    ZQMStateView::setupView();
    showStateInfo(true);
}

void ZQMSTStateView::refreshStateBy(quint64 mask) {
    rebuildIcons(mask, {{ZQMStateBit::MicrophoneClosed, ZQMStateMicoClose},
                        {ZQMStateBit::CameraClosed, ZQMStateCameraClose}});
}

void ZQMSTStateView::showCommand() {
    showStateInfo(true);
}

void ZQMSTStateView::hideCommand() {
    showStateInfo(true);
}
