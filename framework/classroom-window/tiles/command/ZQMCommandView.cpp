/*
 * The shared part of the command overlays: it picks the variant for a tile, lays a mask over it,
 * and queues showing and hiding on the main thread. Variants add their buttons in setupView and
 * pass presses to sendCommand, which forwards the code to the delegate. Construction takes two
 * steps, the constructor and then setupView, so a variant made with plain new has no mask or
 * buttons.
 */
#include "ZQMCommandView.h"

#include "ZQMSSCommandView.h"
#include "ZQMSTCommandView.h"
#include "ZQMStudentCommandView.h"
#include "ZQMTSCommandView.h"
#include "ZQMTeacherCommandView.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "model/ZQParticipantRole.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"

namespace {

constexpr qreal CornerRadius = 2;
constexpr int DelayedHide = 100;

} // namespace

ZQMCommandView* ZQMCommandView::viewWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                             ZQMWeak<ZQMCommandDelegate> delegate, Services services,
                                             QWidget* parent) {
    ZQMCommandView* view = nullptr;
    // The tile user's role is tested before the viewer's. A teacher's tile gets the teacher bar
    // just when userId equals ownerId; for other users, isTeacher decides before ownership does.
    if (role == ZQParticipantRole::Teacher) {
        if (userId == ownerId)
            view = make<ZQMTeacherCommandView>(services, parent);
        else
            view = make<ZQMSTCommandView>(services, parent);
    } else if (isTeacher) {
        view = make<ZQMTSCommandView>(services, parent);
    } else if (userId == ownerId) {
        view = make<ZQMStudentCommandView>(services, parent);
    } else {
        view = make<ZQMSSCommandView>(services, parent);
    }
    // setupView has already run without a delegate, which works because sendCommand looks it up at
    // press time.
    view->setDelegate(delegate);
    return view;
}

ZQMCommandView::ZQMCommandView(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZQMCommandView::setupView() {
    // Overrides call this first, so the mask is the oldest child and their buttons stack above it.
    m_viewBlur = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_viewBlur->setImage(Math::imageByName(QStringLiteral("mask_hover"), ZQBundle::framework()));
    m_viewBlur->setCornerRadius(CornerRadius);
    ZQMPassThrough::install(this);
    setHidden(true);
    // This virtual call reaches the variant's placeViews before its buttons exist, hence the null
    // checks there.
    placeViews();
}

void ZQMCommandView::placeViews() {
    ZQMTileFrame::setFrame(m_viewBlur, QRectF(QPointF(0, 0), QSizeF(size())));
}

void ZQMCommandView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViews();
}

QWidget* ZQMCommandView::hitTest(const QPointF& point) const {
    return ZQMPassThrough::visibleButtonAt(this, point);
}

void ZQMCommandView::refreshCommandBy(quint64 mask) {
    Q_UNUSED(mask);
}

void ZQMCommandView::btnAllStageEnable(bool enabled) {
    Q_UNUSED(enabled);
}

bool ZQMCommandView::isShowing() const {
    // Asks for the widget's own hidden flag, so an overlay inside a hidden window can still count
    // as showing.
    return !isHidden();
}

void ZQMCommandView::showCommand() {
    ZQMainThread::post(this, [this] { setHidden(false); });
}

void ZQMCommandView::hideCommand() {
    ZQMainThread::post(this, [this] { setHidden(true); });
}

void ZQMCommandView::delayHide() {
    m_services.timers.start(this, DelayedHide, false, [this] { hideCommand(); });
}

void ZQMCommandView::sendCommand(qint64 code) {
    // The delegate is held weakly; once it is gone, the press is dropped.
    if (ZQMCommandDelegate* delegate = m_delegate.get())
        delegate->commandExcutedWith(code);
}
