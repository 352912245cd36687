/*
 * Gives the teacher's own tile its icon row and a bar for commands to one or all participants.
 * Setup leaves both hidden; showCommand then opens the bar in place of the row, and hideCommand
 * swaps them back. Button clicks leave as command codes through the base class, and the bar's look
 * is refreshed by a mask of its own.
 */
#include "ZQMTeacherStateView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "ui/ZQMButton.h"

void ZQMTeacherStateView::setupView() {
    ZQMStateView::setupView();
    m_viewContainer = new QWidget(this);
    m_viewContainer->hide();
    m_viewOperation = new ZQTeacherOperationView(services().role, m_viewContainer);
    configureOperation();
    placeViews();
}

// Every button only sends its code; no state changes here, so the icons and the bar change when
// the refresh methods are next called.
void ZQMTeacherStateView::configureOperation() {
    const auto wire = [this](ZQMButton* button, qint64 code) {
        connect(button, &QAbstractButton::clicked, this, [this, code] { sendCommand(code); });
    };
    wire(m_viewOperation->btnRestore(), ZQMCommandCode::Restore);
    wire(m_viewOperation->btnMicophone(), ZQMCommandCode::TeacherMicrophone);
    wire(m_viewOperation->btnSSMicophone(), ZQMCommandCode::StudentsMicrophones);
    wire(m_viewOperation->btnMouse(), ZQMCommandCode::StudentsMice);
    wire(m_viewOperation->btnCamera(), ZQMCommandCode::TeacherCamera);
    wire(m_viewOperation->btnAllStar(), ZQMCommandCode::AllStars);
    wire(m_viewOperation->btnAllStage(), ZQMCommandCode::AllOnStage);
}

void ZQMTeacherStateView::placeViews() {
    ZQMStateView::placeViews();
    // The base setup calls this before the bar is made; without the return, the null bar would be
    // dereferenced below.
    if (!m_viewContainer)
        return;
    const qreal barHeight = m_viewOperation->fittingHeight(width());
    ZQMTileFrame::setFrame(m_viewContainer, QRectF(0, (height() - barHeight) / 2, width(), barHeight));
    ZQMTileFrame::setFrame(m_viewOperation, QRectF(0, 0, width(), barHeight));
}

void ZQMTeacherStateView::refreshStateBy(quint64 mask) {
    // Icons follow the order of this list and unset bits leave no gap: with only the camera and
    // mouse bits set, at r = 1, they start at 14 and 43. The mouse bit has a different image here
    // than on a student's tile.
    rebuildIcons(mask, {{ZQMStateBit::MicrophoneClosed, ZQMStateMicoClose},
                        {ZQMStateBit::CameraClosed, ZQMStateCameraClose},
                        {ZQMStateBit::AllOnStage, ZQMStateStageClose},
                        {ZQMStateBit::StudentsMicrophonesClosed, ZQMStateMicosClose},
                        {ZQMStateBit::MouseProhibited, ZQMStateMousesClose}});
}

void ZQMTeacherStateView::refreshCommandBy(quint64 mask) {
    m_viewOperation->refreshCommandBy(mask);
}

void ZQMTeacherStateView::btnAllStageEnable(bool enabled) {
    m_viewOperation->btnAllStageEnable(enabled);
}

bool ZQMTeacherStateView::isShowing() const {
    return !m_viewContainer->isHidden();
}

void ZQMTeacherStateView::showCommand() {
    m_viewContainer->show();
    showStateInfo(false);
}

void ZQMTeacherStateView::hideCommand() {
    m_viewContainer->hide();
    showStateInfo(true);
}

// Both hide-all calls are empty, so an open bar stays open and the icon row keeps its state;
// hideCommand is what closes the bar.
void ZQMTeacherStateView::hideAllState() {}

void ZQMTeacherStateView::hideAllStateIgnoreMouse() {}
