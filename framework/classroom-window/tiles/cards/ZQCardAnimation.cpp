/*
 * A half-transparent veil holds one animated image view and shows a card for a limited time.
 * showAnimationBy reveals the widget, loads the picture and starts a one-shot timer; when that
 * fires, the picture is cleared and the widget hidden through a post to the main thread. Hit tests
 * and resizes are passed on to the tile helpers.
 */
#include "ZQCardAnimation.h"

#include "ZQMAnimatedImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "platform/threading/ZQMainThread.h"

#include <QPainter>

QColor ZQCardAnimation::veil() {
    QColor colour(19, 22, 26);
    colour.setAlphaF(0.5);
    return colour;
}

ZQCardAnimation::ZQCardAnimation(ZQTimerSource& timers, QWidget* parent)
    : QWidget(parent)
    , m_timers(timers) {
    setHidden(true);
    // Built now because resizeEvent hands m_imgAnimation on without creating it first.
    imgAnimation();
    ZQMPassThrough::install(this);
}

ZQCardAnimation::~ZQCardAnimation() {
    // The image view is still alive here: QWidget deletes its children after this body has run.
    stopAnimation();
}

ZQMAnimatedImageView* ZQCardAnimation::imgAnimation() {
    if (!m_imgAnimation) {
        m_imgAnimation = new ZQMAnimatedImageView(m_timers, this);
        ZQMTileFrame::setFrame(m_imgAnimation, QRectF(rect()));
    }
    return m_imgAnimation;
}

void ZQCardAnimation::showAnimationBy(const QUrl& url) {
    setHidden(false);
    // The earlier card's timer must go first, or it would hide the new card before its full time.
    if (m_hideTimer)
        m_timers.cancel(m_hideTimer);
    m_hideTimer = 0;
    stopAnimation();
    imgAnimation()->setImageURL(url);
    m_hideTimer = m_timers.start(this, ShowTimeMs, false, [this] {
        // The timer has fired, so its id is dropped before the next card could try to cancel it.
        m_hideTimer = 0;
        stopAniAndHidden();
    });
}

void ZQCardAnimation::stopAnimation() {
    if (m_imgAnimation)
        m_imgAnimation->setImageURL(QUrl());
}

void ZQCardAnimation::stopAniAndHidden() {
    ZQMainThread::post(this, [this] {
        stopAnimation();
        setHidden(true);
    });
}

QWidget* ZQCardAnimation::hitTest(const QPointF& point) const {
    return ZQMPassThrough::visibleButtonAt(this, point);
}

void ZQCardAnimation::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), veil());
}

void ZQCardAnimation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ZQMTileFrame::setFrame(m_imgAnimation, QRectF(rect()));
}
