/*
 * Switches a student's tile between two faces for the teacher: the icon row, or the operation bar
 * centred over the tile. showCommand and hideCommand swap them, and hideAllState removes both.
 * State masks feed the icons and command masks the bar, separately, while the bar's clicks become
 * command codes for the delegate.
 */
#include "ZQMTSStateView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoProtocol.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQMButton.h"

#include <QPointer>

namespace {

constexpr int StateStarPause = 3000;

} // namespace

void ZQMTSStateView::setupView() {
    ZQMStateView::setupView();
    m_viewContainer = new QWidget(this);
    m_viewContainer->hide();
    if (isPlaceHolderUser())
        viewUser()->userInfoView()->hide();
    m_viewOperation = new ZQStudentOperationView(services().role, m_viewContainer);
    configureOperation();
    viewUser()->configureStar();
    // The placeViews call inside the base setup returned before reaching the bar, so the bar gets
    // its first frame here.
    placeViews();
}

void ZQMTSStateView::configureOperation() {
    const auto wire = [this](ZQMButton* button, qint64 code) {
        connect(button, &QAbstractButton::clicked, this, [this, code] { sendCommand(code); });
    };
    wire(m_viewOperation->btnMicophone(), ZQMCommandCode::StudentMicrophone);
    wire(m_viewOperation->btnMouse(), ZQMCommandCode::StudentMouse);
    wire(m_viewOperation->btnCamera(), ZQMCommandCode::StudentCamera);
    // The star button has its own handler because it must also start its pause; the others just
    // send their code.
    connect(m_viewOperation->btnStar(), &QAbstractButton::clicked, this, [this] { btnStarClick(); });
    wire(m_viewOperation->btnRestore(), ZQMCommandCode::Restore);
}

void ZQMTSStateView::btnStarClick() {
    // One star per 3 seconds from this overlay.
    m_viewOperation->btnStar()->setEnabled(false);
    // The timer may fire after the bar is destroyed; the guarded pointer is then null and nothing
    // happens.
    QPointer<ZQStudentOperationView> bar = m_viewOperation;
    services().timers.start(this, StateStarPause, false, [bar] {
        if (bar)
            bar->resetBtnStar();
    });
    sendCommand(ZQMCommandCode::Star);
}

void ZQMTSStateView::placeViews() {
    ZQMStateView::placeViews();
    if (!m_viewContainer)
        return;
    const qreal barHeight = m_viewOperation->fittingHeight(width());
    // The height follows from the width, and the bar is centred: a bar 30 high in a tile 120 high
    // starts at y = 45.
    ZQMTileFrame::setFrame(m_viewContainer, QRectF(0, (height() - barHeight) / 2, width(), barHeight));
    ZQMTileFrame::setFrame(m_viewOperation, QRectF(0, 0, width(), barHeight));
}

void ZQMTSStateView::refreshStateBy(quint64 mask) {
    rebuildIcons(mask, {{ZQMStateBit::MicrophoneClosed, ZQMStateMicoClose},
                        {ZQMStateBit::CameraClosed, ZQMStateCameraClose},
                        {ZQMStateBit::MouseProhibited, ZQMStateMouseClose}});
}

void ZQMTSStateView::refreshCommandBy(quint64 mask) {
    m_viewOperation->refreshCommandBy(mask);
}

bool ZQMTSStateView::isShowing() const {
    // Reads the container's own flag, so an open bar counts as showing even while the tile itself
    // is off screen.
    return !m_viewContainer->isHidden();
}

void ZQMTSStateView::showCommand() {
    m_viewContainer->show();
    showStateInfo(false);
}

void ZQMTSStateView::hideCommand() {
    m_viewContainer->hide();
    showStateInfo(true);
}

void ZQMTSStateView::hideAllState() {
    showStateInfo(false);
    m_viewContainer->hide();
}

// Unlike hideAllState, this closes the bar but reveals the row, with whatever icons the last
// refresh put there, just as hideCommand does.
void ZQMTSStateView::hideAllStateIgnoreMouse() {
    m_viewContainer->hide();
    showStateInfo(true);
}
