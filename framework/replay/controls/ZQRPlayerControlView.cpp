/*
 * Lays the bar's controls out in one row and converts between a fraction and the slider's steps.
 * The setters only change what is displayed: nothing here plays or seeks, and the owner connects
 * to the button and the slider through their accessors. Each resize runs placeViews(), which works
 * inwards from both edges and leaves the slider the room between the two times.
 */
#include "ZQRPlayerControlView.h"

#include "classroom-window/tiles/ZQMTileFrame.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQMButton.h"

#include <QEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>

namespace {

constexpr qreal ButtonLeft = 20;
constexpr qreal ButtonSide = 44;
constexpr qreal TimeGap = 20;
constexpr qreal SliderGap = 5;
constexpr int TimeFont = 16;
// The slider's steps from 0 to 1.
constexpr int SliderSteps = 10000;
// A text field's inset on each side of its text.
constexpr qreal FieldInset = 2;
const QString InitialTime = QStringLiteral(" 00:00 ");

// A press on the track puts the knob where it lands and holds it, as a press
// on the knob does, so that its release seeks there; by default it would move
// the knob a page and seek nothing.
class TrackPressStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ZQRPlayerControlView::ZQRPlayerControlView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_btnAction = ZQMButton::withImageName(QStringLiteral("replay_btn_play"),
                                           QStringLiteral("replay_btn_play"), ZQBundle::framework(), this);
    m_labTimeStart = makeTimeLabel();
    m_labTimeEnd = makeTimeLabel();
    // Measured once, after makeTimeLabel() has set the font, so the slider's ends do not shift as
    // the digits change. The two insets match the label's content margins.
    m_timeWidth = m_labTimeStart->fontMetrics().horizontalAdvance(InitialTime) + 2 * FieldInset;
    m_sliderProgress = new QSlider(Qt::Horizontal, this);
    // One step is 0.0001 of the recording, or 0.36 s in an hour.
    m_sliderProgress->setRange(0, SliderSteps);
    // The value follows the knob during a drag, so sliderFraction() already gives the new place
    // when the slider is let go.
    m_sliderProgress->setTracking(true);
    // Without focus the arrow keys cannot move the knob, which would seek nothing.
    m_sliderProgress->setFocusPolicy(Qt::NoFocus);
    auto* style = new TrackPressStyle;
    // setStyle() takes no ownership, so the slider is made the style's parent to free it.
    style->setParent(m_sliderProgress);
    m_sliderProgress->setStyle(style);
    // Only a press or a drag moves the knob: a wheel would move it and seek nothing.
    m_sliderProgress->installEventFilter(this);
    placeViews();
}

bool ZQRPlayerControlView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sliderProgress && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

QLabel* ZQRPlayerControlView::makeTimeLabel() {
    auto* label = new QLabel(InitialTime, this);
    label->setFont(ZQFont::system(TimeFont));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(int(FieldInset), 0, int(FieldInset), 0);
    // A label without text interaction leaves presses unhandled, so they travel up to the parent
    // widgets.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

void ZQRPlayerControlView::setCurrentTime(const QString& text) {
    // The flag lets the first call through even when its text is null, like the still unset
    // m_currentTime, because the label then shows InitialTime. Null is compared separately since
    // Qt holds a null and an empty string equal.
    if (m_hasCurrentTime && text == m_currentTime && text.isNull() == m_currentTime.isNull())
        return;
    m_hasCurrentTime = true;
    m_currentTime = text;
    Math::zq_setLableString(m_labTimeStart, text);
}

void ZQRPlayerControlView::setEndTime(const QString& text) {
    if (m_hasEndTime && text == m_endTime && text.isNull() == m_endTime.isNull())
        return;
    m_hasEndTime = true;
    m_endTime = text;
    Math::zq_setLableString(m_labTimeEnd, text);
}

void ZQRPlayerControlView::setPlaying(bool playing) {
    m_playing = playing;
    const QString image = playing ? QStringLiteral("replay_btn_pause") : QStringLiteral("replay_btn_play");
    m_btnAction->resetImageName(image, image, ZQBundle::framework());
}

void ZQRPlayerControlView::setPercent(double fraction) {
    // Kept as given, while the slider clamps to its range: 1.2 puts the knob at step 10000, yet
    // percent() answers 1.2.
    m_percent = fraction;
    m_sliderProgress->setValue(qRound(fraction * SliderSteps));
}

double ZQRPlayerControlView::sliderFraction() const {
    // Read from the knob, not from m_percent, which a drag by the user does not change.
    return double(m_sliderProgress->value()) / SliderSteps;
}

void ZQRPlayerControlView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViews();
}

// With a bar 800 by 50 and times 60 wide, the button spans 20 to 64, the current time 84 to 144
// and the end time 720 to 780, which leaves the slider 149 to 715.
void ZQRPlayerControlView::placeViews() {
    const qreal w = width();
    const qreal centreY = height() / 2.0;
    const QRectF button(ButtonLeft, centreY - ButtonSide / 2, ButtonSide, ButtonSide);
    ZQMTileFrame::setFrame(m_btnAction, button);
    const qreal timeHeight = m_labTimeStart->sizeHint().height();
    // right() of a QRectF is the true edge, x plus width, without the one-pixel difference of
    // QRect.
    const QRectF start(button.right() + TimeGap, centreY - timeHeight / 2, m_timeWidth, timeHeight);
    ZQMTileFrame::setFrame(m_labTimeStart, start);
    const QRectF end(w - TimeGap - m_timeWidth, centreY - timeHeight / 2, m_timeWidth, timeHeight);
    ZQMTileFrame::setFrame(m_labTimeEnd, end);
    const qreal sliderHeight = m_sliderProgress->sizeHint().height();
    const qreal sliderLeft = start.right() + SliderGap;
    // In a bar too narrow for everything the slider shrinks to width 0 instead of getting a
    // negative one.
    ZQMTileFrame::setFrame(m_sliderProgress,
                           QRectF(sliderLeft, centreY - sliderHeight / 2,
                                  std::max<qreal>(0, end.left() - SliderGap - sliderLeft), sliderHeight));
}
