/*
 * Plays one star flight: a parallel group runs a chain of scale steps beside a position animation
 * that first waits, both writing properties of the view. Each write repaints a child widget that
 * draws the star from the view's current frame. The burst is a separate child, started right after
 * the group. The group's stop, or the view's destruction before it, runs the completion, and a
 * shared flag keeps the two from both doing so.
 */
#include "ZQMSendStarAniView.h"

#include "ZQAnimationLayer.h"
#include "ui/ZQControlHelpers.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

// The star drawn above the burst.
class StarLayer : public QWidget {
public:
    explicit StarLayer(ZQMSendStarAniView* view)
        : QWidget(view)
        , m_view(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_image = Math::imageByName(QStringLiteral("animation_Star_big"), ZQBundle::framework());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF frame = m_view->starFrame();
        // At scale 0, where the growth starts, the frame has no area and nothing is drawn.
        if (m_image.isNull() || frame.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(frame, m_image, QRectF(m_image.rect()));
    }

private:
    ZQMSendStarAniView* m_view;
    QPixmap m_image;
};

// The step comes back without a parent; the group it is added to takes ownership.
QPropertyAnimation* scaleStep(QObject* target, double from, double to, int ms) {
    auto* step = new QPropertyAnimation(target, "starScale");
    step->setStartValue(from);
    step->setEndValue(to);
    step->setDuration(ms);
    return step;
}

// The platform's "ease in, ease out" curve.
QEasingCurve easeInEaseOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ZQMSendStarAniView::ZQMSendStarAniView(const QRectF& frame, ZQAnimationClock& clock, ZQTimerSource& timers,
                                       QWidget* parent, quint32 seed)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(timers)
    , m_seed(seed) {
    setProperty("flipped", true);
    setGeometry(frame.toRect());
    auto* star = new StarLayer(this);
    star->setGeometry(rect());
    m_starLayer = star;
}

ZQMSendStarAniView::~ZQMSendStarAniView() {
    // The group goes with the view and reports its stop while the view is half gone.
    if (m_group)
        m_group->disconnect(this);
    // Taken away before the flight ended: the flight ends here.
    if (!m_stopped && m_completionBlock) {
        m_stopped = true;
        std::function<void()> completion = std::move(m_completionBlock);
        completion();
    }
}

// At scale 0.5 the side is 100, so a star at (300, 200) covers (250, 150) to (350, 250).
QRectF ZQMSendStarAniView::starFrame() const {
    const double side = StarSide * m_starScale;
    return QRectF(m_starPosition.x() - side * 0.5, m_starPosition.y() - side * 0.5, side, side);
}

void ZQMSendStarAniView::setStarScale(qreal scale) {
    m_starScale = scale;
    m_starLayer->update();
}

void ZQMSendStarAniView::setStarPosition(const QPointF& position) {
    m_starPosition = position;
    m_starLayer->update();
}

void ZQMSendStarAniView::showStarAnimationFromPoint(const QPointF& from, const QRectF& target,
                                                    std::function<void()> completion) {
    // One flight per view: the group is kept after it stops, so a later call returns here and its
    // completion is dropped without being run.
    if (m_group)
        return;
    m_completionBlock = std::move(completion);
    const QPointF to(target.center().x() + 20, target.center().y());
    // The star is 200 wide at scale 1, so a target 50 wide gives 0.25.
    const double finalScale = target.width() / StarSide;

    auto* burst = new ZQAnimationLayer(m_clock, m_timers, this, m_seed);
    burst->setGeometry(
        QRectF(from.x() - BurstSide * 0.5, from.y() - BurstSide * 0.5, BurstSide, BurstSide).toRect());
    burst->show();
    m_animationLayer = burst;
    // The burst was added last and so lies on top; the star has to be raised above it again.
    m_starLayer->raise();
    // Nothing animates the position during the first 2 s, so it must be set here for the star to
    // grow in place.
    m_starPosition = from;
    m_starScale = 0;

    auto* group = new QParallelAnimationGroup(this);
    // The steps add up to 1000 + 400 + 300 + 300 + 1000 = 3000 ms, as do the flight's 2000 ms
    // pause and 1000 ms move. The last scale step therefore runs exactly during the move; change
    // one chain and the other must follow.
    auto* scales = new QSequentialAnimationGroup(group);
    scales->addAnimation(scaleStep(this, 0, 1, 1000));
    scales->addAnimation(scaleStep(this, 1, 0.85, 400));
    scales->addAnimation(scaleStep(this, 0.85, 0.9, 300));
    scales->addAnimation(scaleStep(this, 0.9, 0.85, 300));
    scales->addAnimation(scaleStep(this, 0.85, finalScale, 1000));
    auto* flight = new QSequentialAnimationGroup(group);
    flight->addPause(2000);
    auto* move = new QPropertyAnimation(this, "starPosition");
    move->setStartValue(from);
    move->setEndValue(to);
    move->setDuration(1000);
    move->setEasingCurve(easeInEaseOut());
    flight->addAnimation(move);
    group->addAnimation(scales);
    group->addAnimation(flight);
    m_group = group;
    connect(group, &QAbstractAnimation::stateChanged, this,
            [this](QAbstractAnimation::State state, QAbstractAnimation::State) {
                if (state == QAbstractAnimation::Stopped)
                    animationDidStop();
            });
    group->start();
    burst->animationStart();
}

void ZQMSendStarAniView::animationDidStop() {
    if (m_stopped)
        return;
    // Set before the completion runs, so that a second stop reported meanwhile finds the work
    // done.
    m_stopped = true;
    std::function<void()> completion = std::move(m_completionBlock);
    if (completion)
        completion();
    hide();
    // This runs inside a signal of the group, which is the view's child, so deletion waits for the
    // event loop.
    deleteLater();
}
