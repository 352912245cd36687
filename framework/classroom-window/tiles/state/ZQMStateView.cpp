/*
 * Builds and drives the overlay shared by the tile variants. viewWithUser picks a subclass, and
 * make() constructs it before calling the virtual setupView, which creates the strip and the
 * hidden icon container the other methods rely on. State comes in as a bit mask: a variant's
 * refreshStateBy hands its row to rebuildIcons, while showStateInfo switches the whole container
 * on or off. Clicks travel the other way, from a subclass's button through sendCommand to the
 * weakly held delegate.
 */
#include "ZQMStateView.h"

#include "ZQMSSStateView.h"
#include "ZQMSTStateView.h"
#include "ZQMStudentStateView.h"
#include "ZQMTSStateView.h"
#include "ZQMTeacherStateView.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileReference.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "model/ZQParticipantRole.h"
#include "ui/ZQControlHelpers.h"

#include <algorithm>

namespace {

constexpr qreal IconLeft = 14;
constexpr qreal IconTop = 7;
constexpr qreal IconSide = 24;
constexpr qreal IconGap = 5;

} // namespace

// The tests run in order: the tile's role, then the viewer's, then the ids. Student 7 gets the TS
// variant when teacher 9 looks, the Student variant when 7 looks and the SS variant when student 9
// looks.
ZQMStateView* ZQMStateView::viewWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                         ZQMWeak<ZQMCommandDelegate> delegate, Services services,
                                         QWidget* parent) {
    const bool empty = userId == 0;
    ZQMStateView* view = nullptr;
    if (role == ZQParticipantRole::Teacher) {
        if (userId == ownerId)
            view = make<ZQMTeacherStateView>(empty, services, parent);
        else
            view = make<ZQMSTStateView>(empty, services, parent);
    } else if (isTeacher) {
        view = make<ZQMTSStateView>(empty, services, parent);
    } else if (userId == ownerId) {
        view = make<ZQMStudentStateView>(empty, services, parent);
    } else {
        view = make<ZQMSSStateView>(empty, services, parent);
    }
    view->setDelegate(delegate);
    return view;
}

ZQMStateView::ZQMStateView(bool isEmptyUser, Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_isPlaceHolderUser(isEmptyUser) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// A value of 2 is stored as 1, and 0.5 stays 0.5. Zero or less is stored as it is, and radio()
// then answers 1.
void ZQMStateView::setRadio(qreal value) {
    const qreal stored = std::min<qreal>(value, 1);
    if (stored != m_radio)
        m_radio = stored;
}

void ZQMStateView::setupView() {
    m_viewUser = makeViewUser();
    m_stateContainer = new QWidget(this);
    m_stateContainer->hide();
    QWidget* strip = m_viewUser->userInfoView();
    strip->setParent(this);
    // Above the icon row, whenever the strip was made.
    strip->raise();
    strip->show();
    ZQMPassThrough::install(this);
    // This call is virtual and reaches a subclass's placeViews before its bar exists, so such an
    // override must cope with a null container.
    placeViews();
}

ZQMUserInfoProtocol* ZQMStateView::makeViewUser() {
    return new ZQMUserInfoView(this);
}

// Needs the strip and the container, which exist only once setupView has run.
void ZQMStateView::placeViews() {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    ZQMTileFrame::setFrame(m_stateContainer, bounds);
    ZQMTileFrame::setFrame(m_viewUser->userInfoView(), bounds);
}

void ZQMStateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setRadio(width() / ZQMTileReference::Width);
    placeViews();
}

QWidget* ZQMStateView::hitTest(const QPointF& point) const {
    return ZQMPassThrough::visibleButtonAt(this, point);
}

void ZQMStateView::refreshStateBy(quint64 mask) {
    Q_UNUSED(mask);
}

void ZQMStateView::rebuildIcons(quint64 mask, const QList<Icon>& row) {
    // Icons out of the row stay hidden in the container for the next rebuild.
    for (ZQMImageView* view : std::as_const(m_arrayViews))
        view->hide();
    m_arrayViews.clear();
    for (const Icon& icon : row) {
        if (!(mask & icon.bit))
            continue;
        // The reference points into the hash, where a new bit starts as null, so the view made
        // below is cached at once. Each bit keeps the image of its first use in this overlay.
        ZQMImageView*& view = m_icons[icon.bit];
        if (!view)
            view = imgViewWithName(icon.image);
        m_arrayViews.append(view);
    }
    layoutViewsIn(m_arrayViews);
}

ZQMImageView* ZQMStateView::imgViewWithName(const QString& name) {
    auto* view = new ZQMImageView(ZQMImageView::Scaling::Fit, m_stateContainer);
    view->hide();
    view->setImage(Math::imageByName(name, ZQBundle::framework()));
    return view;
}

void ZQMStateView::layoutViewsIn(const QList<ZQMImageView*>& views) {
    const qreal side = IconSide * radio();
    // Only the side scales, not the margins or the gap: at r = 0.5 the icons are 12 wide and start
    // at 14, 31 and 48.
    qreal left = IconLeft;
    for (ZQMImageView* view : views) {
        if (view->parentWidget() != m_stateContainer)
            view->setParent(m_stateContainer);
        ZQMTileFrame::setFrame(view, QRectF(left, IconTop, side, side));
        // Qt hides a widget when it is reparented, so this follows setParent. The icon is still
        // unseen while the container is hidden.
        view->show();
        left += side + IconGap;
    }
}

void ZQMStateView::showPen(const QPixmap& pen) {
    m_viewUser->showPen(pen);
}

void ZQMStateView::showName(const QString& name) {
    m_viewUser->showName(name);
}

void ZQMStateView::starArrival(qint64 count) {
    m_viewUser->starArrival(count);
}

QRectF ZQMStateView::locationInView(const QWidget* view) const {
    Q_UNUSED(view);
    return QRectF();
}

void ZQMStateView::showStateInfo(bool show) {
    // isHidden() tells the container's own flag, not whether its parents are on screen, so the
    // comparison also holds before the tile is shown.
    if (m_stateContainer->isHidden() == show)
        m_stateContainer->setHidden(!show);
}

void ZQMStateView::hideAllState() {
    showStateInfo(false);
}

void ZQMStateView::hideAllStateIgnoreMouse() {
    showStateInfo(false);
}

void ZQMStateView::refreshCommandBy(quint64 mask) {
    Q_UNUSED(mask);
}

void ZQMStateView::btnAllStageEnable(bool enabled) {
    Q_UNUSED(enabled);
}

bool ZQMStateView::isShowing() const {
    return false;
}

void ZQMStateView::showCommand() {}

void ZQMStateView::hideCommand() {}

void ZQMStateView::sendCommand(qint64 code) {
    // The delegate is looked up at each command; if it is gone, the command is dropped.
    if (ZQMCommandDelegate* delegate = m_delegate.get())
        delegate->commandExcutedWith(code);
}
