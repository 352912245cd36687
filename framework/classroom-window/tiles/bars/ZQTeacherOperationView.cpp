/*
 * Builds two rows of buttons, fits them to the widget's size and paints five of them from a
 * command mask. Resizing sets the scale, which sets the button side, and placeButtons then works
 * out both rows from that side and the current width and height. The last mask is kept in
 * m_currentState because the all-on-stage button can be enabled between two refreshes and must
 * then get its look back without a new mask. The role source is held by reference and read for
 * each tooltip, so it must outlive the bar.
 */
#include "ZQTeacherOperationView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "classroom-window/tiles/ZQMTileReference.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <algorithm>

ZQTeacherOperationView::ZQTeacherOperationView(const ZQRoleSource& role, QWidget* parent)
    : QWidget(parent)
    , m_role(role) {
    // Later buttons lie on top of earlier ones.
    m_btnMicophone = makeButton(ZQMCommandMicoNormal, ZQMCommandMicoHover, "Tip_Teacher_Close_Micophone");
    m_btnCamera = makeButton(ZQMCommandCameraNormal, ZQMCommandCameraHover, "Tip_Teacher_Close_Camera");
    m_btnRestore = makeButton(ZQMStatusBtnRestore, ZQMStatusBtnRestoreHover, "Tip_Teacher_Reset");
    m_btnAllStar = makeButton(ZQMCommandAllStarNormal, ZQMCommandAllStarHover, "Tips_Card_All");
    m_btnAllStage = makeButton(ZQMCommandAllStageNormal, ZQMCommandAllStageHover, "Tips_All_On_Stage");
    m_btnSSMicophone =
        makeButton(ZQMCommandAllMicoNormal, ZQMCommandAllMicoHover, "Tip_Teacher_Close_Micophones");
    m_btnMouse = makeButton(ZQMCommandAllMouseNormal, ZQMCommandAllMouseHover, "Tip_Teacher_Forbid_Mice");
    // Has to follow the last makeButton: placeButtons uses all seven pointers without a null
    // check, and they have no initial value in the class.
    placeButtons();
}

ZQMButton* ZQTeacherOperationView::makeButton(const QString& normal, const QString& hover,
                                              const char* tooltip) {
    ZQMButton* button = ZQMButton::withImageName(normal, hover, ZQBundle::framework(), this);
    button->setToolTip(ZQLocalize::localizeTips(m_role, QLatin1String(tooltip)));
    return button;
}

// The stored scale starts at 0, so the first positive width always counts as a change. Widths from
// 168 up all store 1 and return early after that.
void ZQTeacherOperationView::setRadio(qreal value) {
    const qreal stored = std::min<qreal>(value, 1);
    if (stored == m_radio)
        return;
    m_radio = stored;
    relayoutViewBy(stored);
}

// Skipping 0 keeps the last usable side, so a bar without width does not shrink its buttons to
// nothing.
void ZQTeacherOperationView::relayoutViewBy(qreal value) {
    if (value == 0)
        return;
    m_side = ButtonSide * value;
    placeButtons();
}

// The scale is changed for good, not just measured, while the buttons are laid out against the
// present width until the bar is resized. Width 126 gives scale 0.75, side 24 and height 52.
qreal ZQTeacherOperationView::fittingHeight(qreal width) {
    setRadio(width / ZQMTileReference::Width);
    return 2 * m_side + RowGap;
}

void ZQTeacherOperationView::refreshCommandBy(quint64 mask) {
    // Stored first, because showStageLook at the end reads the member and not the argument.
    m_currentState = mask;
    // Each bit picks one button's look on its own. Mask 0x2A, which is 0x20 + 0x08 + 0x02, gives
    // the stage button, the students' microphones and the camera their normal look, and the mice
    // and the teacher's own microphone their close images.
    setLook(m_btnMouse, mask & StudentsMiceAllowed, ZQMCommandAllMouseNormal, ZQMCommandAllMouseHover,
            "Tip_Teacher_Forbid_Mice", ZQMCommandAllMouseClose, ZQMCommandAllMouseCloseHover,
            "Tip_Teacher_Unforbid_Mice");
    setLook(m_btnCamera, mask & CameraOn, ZQMCommandCameraNormal, ZQMCommandCameraHover,
            "Tip_Teacher_Close_Camera", ZQMCommandCameraClose, ZQMCommandCameraCloseHover,
            "Tip_Teacher_Open_Camera");
    setLook(m_btnMicophone, mask & MicrophoneOn, ZQMCommandMicoNormal, ZQMCommandMicoHover,
            "Tip_Teacher_Close_Micophone", ZQMCommandMicoClose, ZQMCommandMicoCloseHover,
            "Tip_Teacher_Open_Micophone");
    setLook(m_btnSSMicophone, mask & StudentsMicrophonesOn, ZQMCommandAllMicoNormal, ZQMCommandAllMicoHover,
            "Tip_Teacher_Close_Micophones", ZQMCommandAllMicoClose, ZQMCommandAllMicoCloseHover,
            "Tip_Teacher_Open_Micophones");
    // Also on a disabled button, which then shows its on or off images again.
    showStageLook();
}

void ZQTeacherOperationView::btnAllStageEnable(bool enabled) {
    m_btnAllStage->setEnabled(enabled);
    // Enabling repaints from the last mask; before the first refresh that mask is 0, which selects
    // the close images.
    if (enabled) {
        showStageLook();
        return;
    }
    // The same image serves as normal and hover, so the pointer changes nothing on the disabled
    // button.
    m_btnAllStage->resetImageName(ZQMCommandAllStageDisable, ZQMCommandAllStageDisable,
                                  ZQBundle::framework());
    m_btnAllStage->setToolTip(QString());
}

void ZQTeacherOperationView::showStageLook() {
    setLook(m_btnAllStage, m_currentState & AllOnStageOffered, ZQMCommandAllStageNormal,
            ZQMCommandAllStageHover, "Tips_All_On_Stage", ZQMCommandAllStageClose,
            ZQMCommandAllStageCloseHover, "Tips_All_Off_Stage");
}

void ZQTeacherOperationView::setLook(ZQMButton* button, bool set, const QString& normal, const QString& hover,
                                     const char* tooltip, const QString& clearNormal,
                                     const QString& clearHover, const char* clearTooltip) {
    button->resetImageName(set ? normal : clearNormal, set ? hover : clearHover, ZQBundle::framework());
    button->setToolTip(ZQLocalize::localizeTips(m_role, QLatin1String(set ? tooltip : clearTooltip)));
}

void ZQTeacherOperationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setRadio(width() / ZQMTileReference::Width);
    // Repeats the placing for resizes that leave the scale alone, such as a change of height only.
    placeButtons();
}

void ZQTeacherOperationView::placeButtons() {
    const qreal side = m_side;
    // Four buttons along the bottom with five equal gaps; the top row stands
    // 4 points above the first three.
    const qreal gap = (width() - 4 * side) / 5;
    const qreal bottomY = height() - side;
    ZQMButton* bottomRow[] = {m_btnAllStar, m_btnAllStage, m_btnSSMicophone, m_btnMouse};
    for (int i = 0; i < 4; ++i)
        ZQMTileFrame::setFrame(bottomRow[i], QRectF(gap * (i + 1) + side * i, bottomY, side, side));
    // Both rows share the gap and side, so their columns line up and the fourth column stays empty
    // on top. At 168 by 68 the bottom row lies at y 36 and the top row at 0.
    const qreal topY = bottomY - RowGap - side;
    ZQMButton* topRow[] = {m_btnMicophone, m_btnCamera, m_btnRestore};
    for (int i = 0; i < 3; ++i)
        ZQMTileFrame::setFrame(topRow[i], QRectF(gap * (i + 1) + side * i, topY, side, side));
}
