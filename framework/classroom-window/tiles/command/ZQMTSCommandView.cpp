/*
 * The overlay hosts a student operation bar and turns its button clicks into command codes for the
 * delegate. Star clicks take a detour through btnStarClick, which disables the button for a pause.
 * State masks go straight to the bar, which must exist by then.
 */
#include "ZQMTSCommandView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQMButton.h"

#include <QPointer>

namespace {

constexpr int StarPause = 3000;

} // namespace

void ZQMTSCommandView::setupView() {
    ZQMCommandView::setupView();
    m_viewOperation = ZQStudentOperationView::forCommand(services().role, this);
    configureOperation();
    placeViews();
}

void ZQMTSCommandView::configureOperation() {
    const auto wire = [this](ZQMButton* button, qint64 code) {
        // The code is captured by value because the click comes long after wire has returned.
        connect(button, &QAbstractButton::clicked, this, [this, code] { sendCommand(code); });
    };
    wire(m_viewOperation->btnMicophone(), ZQMCommandCode::StudentMicrophone);
    wire(m_viewOperation->btnMouse(), ZQMCommandCode::StudentMouse);
    wire(m_viewOperation->btnCamera(), ZQMCommandCode::StudentCamera);
    connect(m_viewOperation->btnStar(), &QAbstractButton::clicked, this, [this] { btnStarClick(); });
}

void ZQMTSCommandView::btnStarClick() {
    // One star per 3 seconds from this overlay.
    m_viewOperation->btnStar()->setEnabled(false);
    // The bar may be destroyed during the pause; the QPointer then reads null and the reset is
    // skipped.
    QPointer<ZQStudentOperationView> bar = m_viewOperation;
    services().timers.start(this, StarPause, false, [bar] {
        if (bar)
            bar->resetBtnStar();
    });
    sendCommand(ZQMCommandCode::Star);
}

void ZQMTSCommandView::placeViews() {
    ZQMCommandView::placeViews();
    if (!m_viewOperation)
        return;
    // The bar's height depends on the width. A 30 high bar in a 150 high overlay starts at 150 - 8
    // - 30 = 112.
    const qreal barHeight = m_viewOperation->fittingHeight(width());
    ZQMTileFrame::setFrame(m_viewOperation, QRectF(0, height() - BarBottom - barHeight, width(), barHeight));
}

void ZQMTSCommandView::refreshCommandBy(quint64 mask) {
    m_viewOperation->refreshCommandBy(mask);
}
