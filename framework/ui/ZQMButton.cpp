/*
 * Draws one current image over an optional background, scaled by the bounce. Pointer events and
 * setters choose what is shown through showImage and showScale, which store the value and request
 * a repaint; paintEvent only reads that state. animationStart records the start time and registers
 * bounceFrame with the clock, which then sets the scale from the elapsed time until the duration
 * is over.
 */
#include "ZQMButton.h"

#include "ZQControlHelpers.h"

#include <QPainter>
#include <algorithm>
#include <iterator>

namespace {

// The bounce's scale after `ms` of playing: evenly spaced key frames, as a
// key-frame animation without key times plays them, joined by straight lines.
qreal bounceScaleAt(qint64 ms) {
    // Six frames make five steps of 90 ms over 450 ms: at 45 ms the position is 0.5, halfway from
    // 1.1 to 1.0, which gives 1.05.
    const qreal frames[] = {1.1, 1.0, 0.9, 1.0, 1.2, 1.0};
    const int last = int(std::size(frames)) - 1;
    const qreal position = std::clamp(qreal(ms) / ZQMButton::BounceDurationMs, 0.0, 1.0) * last;
    // At the end the position is 5; holding the index at 4 keeps from + 1 inside the array and
    // still yields the last frame, 1.0.
    const int from = std::min(int(position), last - 1);
    return frames[from] + (frames[from + 1] - frames[from]) * (position - from);
}

} // namespace

ZQMButton::ZQMButton(QWidget* parent, ZQAnimationClock& clock)
    : QAbstractButton(parent)
    , m_clock(clock) {
    setCursor(Qt::PointingHandCursor);
}

ZQMButton* ZQMButton::withImageName(const QString& normalName, const QString& hoverName,
                                    const QString& bundle, QWidget* parent, ZQAnimationClock& clock) {
    auto* button = new ZQMButton(parent, clock);
    button->resetImageName(normalName, hoverName, bundle);
    return button;
}

void ZQMButton::resetImageName(const QString& normalName, const QString& hoverName, const QString& bundle) {
    m_imgNormal = Math::imageByName(normalName, bundle);
    m_imgHover = Math::imageByName(hoverName, bundle);
    showImage(m_imgNormal);
}

void ZQMButton::setSelected(bool selected) {
    m_selected = selected;
    // setImgSelected only stores its image, so it has to be called before this for a new selected
    // image to show.
    showImage(selected ? m_imgSelected : m_imgNormal);
}

void ZQMButton::animationStart() {
    // Moving the start time is what restarts a bounce already running, since bounceFrame measures
    // from it.
    m_bounceStart = m_clock.now();
    showScale(bounceScaleAt(0));
    // A bounce that is still playing starts over on the frames it already has.
    if (m_bouncing)
        return;
    m_bouncing = true;
    m_clock.runFrames(this, [this] { return bounceFrame(); });
}

bool ZQMButton::bounceFrame() {
    const qint64 played = m_clock.now() - m_bounceStart;
    if (played >= BounceDurationMs) {
        // Cleared so that the next animationStart registers with the clock again.
        m_bouncing = false;
        showScale(1.0);
        return false;
    }
    showScale(bounceScaleAt(played));
    return true;
}

QSize ZQMButton::sizeHint() const {
    return m_image.isNull() ? QSize(16, 16) : m_image.deviceIndependentSize().toSize();
}

void ZQMButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    // The bounce scales about the centre; the image fills the bounds on both axes independently.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawPixmap(rect(), m_image);
}

bool ZQMButton::tracksPointer() const {
    return isActiveWindow();
}

void ZQMButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (m_selected || !tracksPointer())
        return;
    // A missing hover image leaves the current one in place instead of blanking the button.
    if (!m_imgHover.isNull())
        showImage(m_imgHover);
    if (m_colorHover.isValid()) {
        m_background = m_colorHover;
        update();
    }
    if (m_autoScale)
        animationStart();
}

void ZQMButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (m_selected || !tracksPointer())
        return;
    if (!m_imgNormal.isNull())
        showImage(m_imgNormal);
    if (m_colorNormal.isValid()) {
        m_background = m_colorNormal;
        update();
    }
}

void ZQMButton::showImage(const QPixmap& image) {
    m_image = image;
    update();
}

void ZQMButton::showScale(qreal scale) {
    m_scale = scale;
    update();
}
