/*
 * Builds a row of buttons, scales and places them with the bar's size, and switches three of them
 * between two looks by a bit mask. A width becomes a scale in setRadio, the scale becomes m_side
 * in relayoutViewBy, and placeButtons turns m_side and the widget's current size into rectangles.
 * The mask is not stored, so a refresh paints straight from its argument. The role source is held
 * by reference and read for each tooltip, so it must outlive the bar.
 */
#include "ZQStudentOperationView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/ZQMTileReference.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <algorithm>

ZQStudentOperationView::ZQStudentOperationView(const ZQRoleSource& role, QWidget* parent)
    : ZQStudentOperationView(role, true, parent) {}

ZQStudentOperationView::ZQStudentOperationView(const ZQRoleSource& role, bool restoreable, QWidget* parent)
    : QWidget(parent)
    , m_role(role)
    , m_restoreable(restoreable) {
    setupView();
}

ZQStudentOperationView* ZQStudentOperationView::forCommand(const ZQRoleSource& role, QWidget* parent) {
    return new ZQStudentOperationView(role, false, parent);
}

void ZQStudentOperationView::setupView() {
    // Runs before any button exists: it records scale 1, and placeButtons returns at its null
    // check.
    setRadio(1);
    m_btnStar = makeButton(ZQMCommandBtnStar, ZQMCommandBtnStarHover, "Tip_Teacher_Send_Card");
    m_btnMicophone = makeButton(ZQMCommandMicoNormal, ZQMCommandMicoHover, "Tip_Mute_Student");
    m_btnCamera = makeButton(ZQMCommandCameraNormal, ZQMCommandCameraHover, "Tip_Close_Student_Camera");
    m_btnMouse = makeButton(ZQMCommandMouseNormal, ZQMCommandMouseHover, "Tip_Forbid_Student_Mouse");
    if (m_restoreable)
        m_btnRestore = makeButton(ZQMStatusBtnRestore, ZQMStatusBtnRestoreHover, "Tip_Teacher_Reset");
    placeButtons();
}

ZQMButton* ZQStudentOperationView::makeButton(const QString& normal, const QString& hover,
                                              const char* tooltip) {
    ZQMButton* button = ZQMButton::withImageName(normal, hover, ZQBundle::framework(), this);
    button->setToolTip(ZQLocalize::localizeTips(m_role, QLatin1String(tooltip)));
    return button;
}

// An unchanged scale returns early, so at 168 points and wider this moves nothing; resizeEvent
// therefore places the buttons itself.
void ZQStudentOperationView::setRadio(qreal value) {
    const qreal stored = std::min<qreal>(value, 1);
    if (stored == m_radio)
        return;
    m_radio = stored;
    relayoutViewBy(stored);
}

// A scale of 0, from a bar without width, leaves m_side at its last value.
void ZQStudentOperationView::relayoutViewBy(qreal value) {
    if (value == 0)
        return;
    m_side = ButtonSide * value;
    placeButtons();
}

// Changes the scale as a side effect. For width 84 the scale is 0.5 and the side 16, giving 36
// with the restore button and 16 without.
qreal ZQStudentOperationView::fittingHeight(qreal width) {
    setRadio(width / ZQMTileReference::Width);
    return m_restoreable ? 2 * m_side + RowGap : m_side;
}

// A set bit shows the normal look and a tooltip for switching the thing off. Mask 0x05 gives mouse
// and microphone that look and the camera its close images.
void ZQStudentOperationView::refreshCommandBy(quint64 mask) {
    setLook(m_btnMouse, mask & MouseAllowed, ZQMCommandMouseNormal, ZQMCommandMouseHover,
            "Tip_Forbid_Student_Mouse", ZQMCommandMouseClose, ZQMCommandMouseCloseHover,
            "Tip_Unforbid_Student_Mouse");
    setLook(m_btnCamera, mask & CameraOn, ZQMCommandCameraNormal, ZQMCommandCameraHover,
            "Tip_Close_Student_Camera", ZQMCommandCameraClose, ZQMCommandCameraCloseHover,
            "Tip_Open_Student_Camera");
    setLook(m_btnMicophone, mask & MicrophoneOn, ZQMCommandMicoNormal, ZQMCommandMicoHover,
            "Tip_Mute_Student", ZQMCommandMicoClose, ZQMCommandMicoCloseHover, "Tip_Unmute_Student");
}

void ZQStudentOperationView::resetBtnStar() {
    m_btnStar->setEnabled(true);
}

void ZQStudentOperationView::setLook(ZQMButton* button, bool set, const QString& normal, const QString& hover,
                                     const char* tooltip, const QString& clearNormal,
                                     const QString& clearHover, const char* clearTooltip) {
    button->resetImageName(set ? normal : clearNormal, set ? hover : clearHover, ZQBundle::framework());
    button->setToolTip(ZQLocalize::localizeTips(m_role, QLatin1String(set ? tooltip : clearTooltip)));
}

void ZQStudentOperationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setRadio(width() / ZQMTileReference::Width);
    // Needed even when the scale stays the same, since a new height or a width above 168 still
    // moves the buttons.
    placeButtons();
}

void ZQStudentOperationView::placeButtons() {
    if (!m_btnStar)
        return;
    const qreal side = m_side;
    // Four buttons along the bottom with five equal gaps; the restore button
    // stands 4 points above the star.
    const qreal gap = (width() - 4 * side) / 5;
    const qreal bottomY = height() - side;
    ZQMButton* row[] = {m_btnStar, m_btnMicophone, m_btnCamera, m_btnMouse};
    // At width 168 the side is 32 and the gap 8, so the buttons start at 8, 48, 88 and 128.
    for (int i = 0; i < 4; ++i)
        ZQMTileFrame::setFrame(row[i], QRectF(gap * (i + 1) + side * i, bottomY, side, side));
    if (m_btnRestore)
        ZQMTileFrame::setFrame(m_btnRestore, QRectF(gap, bottomY - RowGap - side, side, side));
}
