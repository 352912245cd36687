/*
 * One button is centred near the bottom of the overlay, and a click on it sends the classmate
 * microphone code. The button does not change its own look: refreshCommandBy sets pictures and
 * tooltip from the state mask, and needs setupView to have run.
 */
#include "ZQMSSCommandView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileImageNames.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

namespace {

constexpr qreal ButtonBottom = 8;
constexpr quint64 MicrophoneOn = 0x04;

} // namespace

void ZQMSSCommandView::setupView() {
    ZQMCommandView::setupView();
    m_btnMicophone =
        ZQMButton::withImageName(ZQMCommandSSMicoNormal, ZQMCommandSSMicoHover, ZQBundle::framework(), this);
    m_btnMicophone->setToolTip(
        ZQLocalize::localizeTips(services().role, QStringLiteral("Tips_Student_Mute_Other")));
    connect(m_btnMicophone, &QAbstractButton::clicked, this,
            [this] { sendCommand(ZQMCommandCode::ClassmateMicrophone); });
    // The base setupView placed the views before the button existed, so they are placed again.
    placeViews();
}

void ZQMSSCommandView::placeViews() {
    ZQMCommandView::placeViews();
    if (!m_btnMicophone)
        return;
    // In an overlay 200 by 150 the button lands at x 84 and y 110.
    ZQMTileFrame::setFrame(
        m_btnMicophone,
        QRectF((width() - ButtonSide) / 2, height() - ButtonBottom - ButtonSide, ButtonSide, ButtonSide));
}

void ZQMSSCommandView::refreshCommandBy(quint64 mask) {
    // A mask of 0x05 contains 0x04 and counts as heard; 0x01 does not. The tooltip names the
    // action a press would take, so it is the mute text while heard.
    const bool heard = mask & MicrophoneOn;
    m_btnMicophone->resetImageName(heard ? ZQMCommandSSMicoNormal : ZQMCommandSSMicoClose,
                                   heard ? ZQMCommandSSMicoHover : ZQMCommandSSMicoCloseHover,
                                   ZQBundle::framework());
    m_btnMicophone->setToolTip(
        ZQLocalize::localizeTips(services().role, heard ? QStringLiteral("Tips_Student_Mute_Other")
                                                        : QStringLiteral("Tips_Student_Unmute_Other")));
}
