/*
 * The overlay hosts a teacher operation bar and sends a fixed command code for each wired button.
 * Masks and the on-stage switch are handed to the bar, so both calls need setupView to have run
 * first.
 */
#include "ZQMTeacherCommandView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "ui/ZQMButton.h"

void ZQMTeacherCommandView::setupView() {
    ZQMCommandView::setupView();
    m_viewOperation = new ZQTeacherOperationView(services().role, this);
    // The bar comes with this button, but configureOperation connects no command to it.
    m_viewOperation->btnRestore()->hide();
    configureOperation();
    placeViews();
}

void ZQMTeacherCommandView::configureOperation() {
    const auto wire = [this](ZQMButton* button, qint64 code) {
        // The lambda keeps its own copy of the code, since wire's parameters are gone when a click
        // arrives.
        connect(button, &QAbstractButton::clicked, this, [this, code] { sendCommand(code); });
    };
    wire(m_viewOperation->btnAllStar(), ZQMCommandCode::AllStars);
    wire(m_viewOperation->btnAllStage(), ZQMCommandCode::AllOnStage);
    wire(m_viewOperation->btnMicophone(), ZQMCommandCode::TeacherMicrophone);
    wire(m_viewOperation->btnSSMicophone(), ZQMCommandCode::StudentsMicrophones);
    wire(m_viewOperation->btnMouse(), ZQMCommandCode::StudentsMice);
    wire(m_viewOperation->btnCamera(), ZQMCommandCode::TeacherCamera);
}

void ZQMTeacherCommandView::placeViews() {
    ZQMCommandView::placeViews();
    // The base setupView already calls this method, at a time when the bar has not been created.
    if (!m_viewOperation)
        return;
    const qreal barHeight = m_viewOperation->fittingHeight(width());
    // With an overlay 200 high and a bar 40 high, the top is at 200 - 8 - 40 = 152.
    ZQMTileFrame::setFrame(m_viewOperation, QRectF(0, height() - BarBottom - barHeight, width(), barHeight));
}

void ZQMTeacherCommandView::refreshCommandBy(quint64 mask) {
    m_viewOperation->refreshCommandBy(mask);
}

void ZQMTeacherCommandView::btnAllStageEnable(bool enabled) {
    m_viewOperation->btnAllStageEnable(enabled);
}
