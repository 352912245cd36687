/*
 * Builds one participant's video widget and keeps its two layers, a background label and the
 * engine's render view, at the widget's full size. The constructor places the widget, makes the
 * label, then the canvas parts, and raises the render view over the label; later resizes carry
 * both along and rebuild the rounded mask. Mouse events take their usual way or, with dragging on,
 * move the widget and reach the delegate, with m_lastMovePoint linking one event to the next.
 */
#include "ZQVideoView.h"

#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "platform/threading/ZQThreadCheck.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

Q_LOGGING_CATEGORY(lcVideoView, "tandeo.media.video")

namespace {

// NaN compares false with the limit, so finiteness needs its own test. Negative positions pass but
// negative sizes do not: x = -50 with width 0 is accepted, width = -1 is refused.
bool isApplicable(const QRectF& frame) {
    // Beyond this a widget's coordinates no longer fit its integers.
    constexpr double limit = QWIDGETSIZE_MAX;
    for (const double value : {frame.x(), frame.y(), frame.width(), frame.height()}) {
        if (!std::isfinite(value) || std::abs(value) > limit)
            return false;
    }
    return frame.width() >= 0 && frame.height() >= 0;
}

} // namespace

ZQVideoView::ZQVideoView(quint64 uid, const QRectF& frame, qint64 type, QWidget* parent)
    : QWidget(parent)
    , m_uid(uid) {
    if (!setFrame(frame))
        setGeometry(QRect());

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("bgImageView"));
    background->setPixmap(ZQBundle::frameworkImage(BackgroundImageName));
    background->setScaledContents(true); // both axes independently
    background->setGeometry(rect());
    background->hide();
    m_bgImageView = background;

    m_parts = std::make_unique<ZQVideoCanvasParts>(uid, type, this);
    if (ZQRtcVideoWidget* render = m_parts->renderView()) {
        render->raise(); // above the background image
        if (type == Tencent)
            m_glView = render;
    } else {
        qCWarning(lcVideoView) << "engine type" << type << "draws no video: user" << uid << "gets no canvas";
    }
    // A resize event may not have come yet, so the default radius gets its mask here.
    updateMask();
}

ZQVideoView::~ZQVideoView() = default;

bool ZQVideoView::setFrame(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!isApplicable(frame)) {
        qCWarning(lcVideoView) << "frame of user" << m_uid << "not applied:" << frame;
        return false;
    }
    // Rounding to whole pixels means frame() can differ from what was given: x = 10.4 reads back
    // as 10.
    setGeometry(frame.toRect());
    return true;
}

void ZQVideoView::showVideoBgView(bool show) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_bgImageView)
        m_bgImageView->setVisible(show);
    if (ZQRtcVideoWidget* render = m_parts->renderView())
        render->setVisible(!show);
}

void ZQVideoView::setCornerRadius(qreal radius) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_cornerRadius = radius;
    updateMask();
}

void ZQVideoView::clear() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_parts->clear();
}

void ZQVideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The constructor sets the geometry before the label and m_parts exist, so either may still be
    // null here.
    for (QWidget* subview :
         std::initializer_list<QWidget*>{m_bgImageView.data(), m_parts ? m_parts->renderView() : nullptr}) {
        if (subview)
            subview->setGeometry(rect());
    }
    updateMask();
}

// The mask is cut for the current size, so it is rebuilt after a change of size or radius. Going
// from radius 10 to 0 has to clear it, or the corners would stay cut.
void ZQVideoView::updateMask() {
    if (m_cornerRadius <= 0 || rect().isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// Window coordinates stay put while the view moves under the pointer; positions local to the view
// would shift with every step of the drag.
QPointF ZQVideoView::windowPoint(const QMouseEvent* event) const {
    return mapTo(window(), event->position());
}

void ZQVideoView::mousePressEvent(QMouseEvent* event) {
    if (!m_isMoved) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_lastMovePoint = windowPoint(event);
    if (auto* delegate = zqDelegate())
        delegate->videoViewTouchesBeganPoint(this, m_lastMovePoint);
    event->accept();
}

void ZQVideoView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isMoved) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = windowPoint(event);
    // Moves by the distance since the last event: at (100, 50), a pointer going from (120, 70) to
    // (125, 68) puts the view at (105, 48). The last point must then advance, or the same distance
    // would be added again.
    move((QPointF(pos()) + point - m_lastMovePoint).toPoint());
    m_lastMovePoint = point;
    if (auto* delegate = zqDelegate())
        delegate->videoViewTouchesMovePoint(this, point);
    event->accept();
}

void ZQVideoView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_isMoved) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_lastMovePoint = windowPoint(event);
    if (auto* delegate = zqDelegate())
        delegate->videoViewTouchesEndPoint(this, m_lastMovePoint);
    event->accept();
}
