/*
 * Turns presses and the bar's own signals into calls on the delegate, and the replay's reports
 * into changes of the bar and the loading animation. A press anywhere runs barRule(), which either
 * restarts the hide countdown or brings the bar back. Both countdowns, to hide and to show, share
 * the one timer id m_delayed, so a new delay replaces the pending one. The slides run as posted
 * calls to slide(), whose finish handler settles the flags and, after a show, starts the next
 * countdown.
 */
#include "ZQRPlayerContainerView.h"

#include "ZQRPlayerControlView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "platform/threading/ZQMainThread.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPropertyAnimation>
#include <QSlider>

namespace {

constexpr qreal AnimationSide = 100;

} // namespace

ZQRPlayerContainerView::ZQRPlayerContainerView(QWidget* parent, ZQTimerSource& timers)
    : QWidget(parent)
    , m_timers(timers) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_imgAnimation = new QLabel(this);
    m_imgAnimation->setScaledContents(true);
    // The label owns the movie, which keeps running while hidden, so showBuffering() only has to
    // change visibility.
    auto* movie = new QMovie(ZQBundle::framework() + QStringLiteral("/mathPPTLoading.gif"), QByteArray(),
                             m_imgAnimation);
    m_imgAnimation->setMovie(movie);
    movie->start();
    m_imgAnimation->hide();

    m_playerControl = new ZQRPlayerControlView(this);
    connect(m_playerControl->btnAction(), &QAbstractButton::clicked, this,
            &ZQRPlayerContainerView::btnActionClick);
    QSlider* slider = m_playerControl->sliderProgress();
    connect(slider, &QSlider::sliderPressed, this, [this] {
        if (ZQRPlayerControlDelegate* target = delegate())
            target->progressShouldBlock();
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        if (ZQRPlayerControlDelegate* target = delegate()) {
            // The seek is asked for before the hold ends, so progress is not released while the
            // screen still has the old position. A knob at step 2500 of 10000 seeks to 0.25.
            target->seekTo(m_playerControl->sliderFraction());
            target->progressShouldRelease();
        }
    });
    // The button and the slider take their presses; the layer still hears them.
    m_playerControl->btnAction()->installEventFilter(this);
    slider->installEventFilter(this);
    // Places the children before the first real resize; the null event tells resizeEvent() to skip
    // the base class.
    resizeEvent(nullptr);
    delayHide();
}

void ZQRPlayerContainerView::refreshTime(const QString& current, const QString& end) {
    m_playerControl->setCurrentTime(current);
    m_playerControl->setEndTime(end);
}

void ZQRPlayerContainerView::changeBtnState(uint state) {
    m_playerControl->setPlaying(state == 0);
}

void ZQRPlayerContainerView::seekToPercent(double fraction) {
    // Moves the knob only: a value set from code emits no sliderReleased, so a progress report
    // cannot cause a seek.
    m_playerControl->setPercent(fraction);
}

void ZQRPlayerContainerView::showBuffering(bool show) {
    ZQMainThread::post(this, [this, show] { m_imgAnimation->setVisible(show); });
}

void ZQRPlayerContainerView::btnActionClick() {
    if (ZQRPlayerControlDelegate* target = delegate())
        m_playerControl->setPlaying(target->btnActionClick() == 0);
}

void ZQRPlayerContainerView::playAutomatically() {
    btnActionClick();
    barRule();
}

void ZQRPlayerContainerView::delayHide() {
    hideControlAfter(HideDelayMs / 1000.0);
}

void ZQRPlayerContainerView::cancelDelayed() {
    // An id of 0 means that nothing is pending.
    if (m_delayed)
        m_timers.cancel(m_delayed);
    m_delayed = 0;
}

void ZQRPlayerContainerView::hideControlAfter(qreal seconds) {
    cancelDelayed();
    m_delayed = m_timers.start(this, qRound(seconds * 1000), false, [this] {
        // The timer is spent, so its id is dropped before anything can try to cancel it.
        m_delayed = 0;
        hideControl();
    });
}

void ZQRPlayerContainerView::showControlAfter(qreal seconds) {
    cancelDelayed();
    m_delayed = m_timers.start(this, qRound(seconds * 1000), false, [this] {
        m_delayed = 0;
        showControl();
    });
}

void ZQRPlayerContainerView::cancelHideBar() {
    cancelDelayed();
}

void ZQRPlayerContainerView::showControl() {
    ZQMainThread::post(this, [this] {
        // Tested when the posted call runs, not when it was asked for, so a slide finished in
        // between counts.
        if (!m_isShown)
            slide(true);
    });
}

void ZQRPlayerContainerView::hideControl() {
    ZQMainThread::post(this, [this] {
        if (m_isShown)
            slide(false);
    });
}

void ZQRPlayerContainerView::slide(bool show) {
    if (m_slide) {
        // A replaced slide must not settle the flags for its successor, so its finish handler is
        // cut off first.
        m_slide->disconnect(this);
        m_slide->stop();
        m_slide->deleteLater();
    }
    // The bar starts 84 high; the first slide, in either direction, brings it to 50 for good.
    m_barHeight = BarHeight;
    if (show)
        m_isShowing = true;
    else
        m_isHiding = true;
    auto* animation = new QPropertyAnimation(m_playerControl, "geometry", this);
    animation->setDuration(SlideMs);
    // Starting from the present geometry lets a replaced slide go on without a jump. In a layer
    // 600 high the bar's top travels between 550 and 600.
    animation->setStartValue(m_playerControl->geometry());
    // Shown: on the lower edge; hidden: just below it, out of view.
    const QRectF target = show ? barFrame() : QRectF(0, height(), width(), BarHeight);
    animation->setEndValue(target.toRect());
    connect(animation, &QPropertyAnimation::finished, this, [this, show, animation] {
        animation->deleteLater();
        // m_isShown changes only here, at the end of a slide; until then m_isShowing or m_isHiding
        // tells that one is under way.
        if (show) {
            m_isShowing = false;
            m_isShown = true;
            delayHide();
        } else {
            m_isShown = false;
            m_isHiding = false;
        }
        resizeEvent(nullptr);
    });
    m_slide = animation;
    animation->start();
}

QRectF ZQRPlayerContainerView::barFrame() const {
    if (!m_isShown && !m_isShowing)
        return QRectF(0, height(), width(), BarHeight);
    return QRectF(0, height() - m_barHeight, width(), m_barHeight);
}

void ZQRPlayerContainerView::resizeEvent(QResizeEvent* event) {
    if (event)
        QWidget::resizeEvent(event);
    ZQMTileFrame::setFrame(m_imgAnimation,
                           QRectF(width() / 2.0 - AnimationSide / 2, height() / 2.0 - AnimationSide / 2,
                                  AnimationSide, AnimationSide));
    // A slide sets the bar's geometry itself, so placing the bar here as well would fight it.
    if (!m_slide)
        ZQMTileFrame::setFrame(m_playerControl, barFrame());
}

// While the bar slides out neither branch runs, as m_isShown is still true, so that press leaves
// the slide alone. A press while it slides in starts the slide again from where the bar is.
void ZQRPlayerContainerView::barRule() {
    if (m_isShown && !m_isHiding)
        delayHide();
    else if (!m_isShown)
        showControl();
}

void ZQRPlayerContainerView::mousePressEvent(QMouseEvent* event) {
    barRule();
    event->accept();
}

// Qt sends the second press of a double click here instead of to mousePressEvent(), so it needs
// the same rule.
void ZQRPlayerContainerView::mouseDoubleClickEvent(QMouseEvent* event) {
    barRule();
    event->accept();
}

bool ZQRPlayerContainerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        barRule();
    // The event is passed on, not eaten, so the button and the slider still act on it.
    return QWidget::eventFilter(watched, event);
}
