/*
 * Owns the set of views that make up one user's video tile in the replay and keeps them in step.
 * Each accessor builds its view on first use under an offstage widget; setupView then moves the
 * views into the real parent and remembers the tile's original frame. Later calls pass status,
 * names, pens and stars to the views concerned, and comparing the video's current frame with the
 * original one decides whether the command display is shown. Cleaning detaches the views and
 * schedules their deletion.
 */
#include "ZQRViewCenter.h"

#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "model/ZQParticipantRole.h"
#include "platform/threading/ZQMainThread.h"
#include "replay/tiles/ZQRStateViews.h"
#include "replay/tiles/ZQRUserInfoView.h"
#include "replay/views/ZQRPanels.h"

#include <QEvent>

namespace {

constexpr quint64 OfflineBit = 0x02;
constexpr qreal EmbedTolerance = 5;

// Takes the view off its parent at once and leaves the deletion to the event loop, so code still
// running in the view can return first. A QPointer clears itself when its widget dies, so a view
// already deleted with its parent is skipped.
template <class View> void dispose(QPointer<View>& view) {
    if (view) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    view = nullptr;
}

} // namespace

ZQRViewCenter::ZQRViewCenter(const ZQRJSBridgeUser& user, bool isTeacher, quint64 ownerId, Services services,
                             QObject* parent)
    : QObject(parent)
    , m_isTeacher(isTeacher)
    , m_ownerId(ownerId)
    , m_services(services)
    , m_user(user)
    , m_offstage(std::make_unique<QWidget>()) {}

ZQRViewCenter::~ZQRViewCenter() {
    // After setupView the views belong to a parent that may outlive this object, so they are
    // disposed of explicitly.
    clean();
}

ZQMVideoContainer* ZQRViewCenter::viewStatus() {
    // Until setupView moves it, the view belongs to the offstage widget, so status calls may come
    // before the tile is built.
    if (!m_viewStatus)
        m_viewStatus = ZQMContainerFactory::containerWithUser(m_user.uid, m_user.role, m_ownerId, m_isTeacher,
                                                              {m_services.role, m_services.screenRadio},
                                                              m_offstage.get());
    return m_viewStatus;
}

ZQMPlaceholderView* ZQRViewCenter::viewPlaceholder() {
    if (!m_viewPlaceholder)
        m_viewPlaceholder = new ZQMPlaceholderView(m_user.role == ZQParticipantRole::Teacher, m_services.role,
                                                   m_services.screenRadio, m_offstage.get());
    return m_viewPlaceholder;
}

QWidget* ZQRViewCenter::renderView() {
    // The flag, not the pointer, decides whether to build. It stays set after clean, so later
    // calls give null rather than a second render view.
    if (!m_renderViewMade) {
        m_renderViewMade = true;
        // On a device with this flag only the teacher's and the owner's tiles get a plain surface
        // for video. Other users get a device limit view or a portrait, depending on isLowDevice.
        const bool limited =
            m_services.isRillDevice && m_user.uid != m_ownerId && m_user.role != ZQParticipantRole::Teacher;
        if (!limited)
            m_renderView = new QWidget(m_offstage.get());
        else if (m_services.isLowDevice)
            m_renderView = new ZQRDeviceLimitView(m_services.screenRadio, m_offstage.get());
        else
            m_renderView = new ZQRPortraitView(m_offstage.get());
    }
    return m_renderView;
}

ZQRUserInfoView* ZQRViewCenter::viewUser() {
    if (!m_viewUser)
        m_viewUser = new ZQRUserInfoView(m_offstage.get());
    return m_viewUser;
}

ZQMStateView* ZQRViewCenter::viewState() {
    if (!m_viewState)
        m_viewState = ZQRStateFactory::viewForUser(m_user.uid, m_user.role, m_ownerId,
                                                   {m_services.role, m_services.timers}, m_offstage.get());
    return m_viewState;
}

ZQCardAnimation* ZQRViewCenter::viewAnimation() {
    if (!m_viewAnimation)
        m_viewAnimation = new ZQCardAnimation(m_services.timers, m_offstage.get());
    return m_viewAnimation;
}

void ZQRViewCenter::setupView(QWidget* parent, const QRectF& frame, bool isOther) {
    // A view hidden before the tile is built (a classmate off stage) stays hidden.
    auto place = [parent, &frame](QWidget* view) {
        // Read before setParent, which hides the widget. A new widget also reports itself hidden,
        // so the attribute is needed to tell an explicit hide from a view that was never shown.
        const bool hidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->isHidden();
        view->setParent(parent);
        ZQMTileFrame::setFrame(view, frame);
        view->raise();
        view->setVisible(!hidden);
    };
    // Each placement raises its view, so the order is the stacking: placeholder at the bottom,
    // then the container, the state view and the animation. With isOther only the container is
    // placed, and the rest stay offstage.
    if (!isOther)
        place(viewPlaceholder());
    place(viewStatus());
    if (!isOther) {
        place(viewState());
        place(viewAnimation());
    }
    ZQMVideoContainer* container = viewStatus();
    QWidget* render = renderView();
    // Child coordinates: a tile at (40, 30) of 160 by 120 gives the render view (0, 0, 160, 120).
    ZQMTileFrame::setFrame(render, QRectF(QPointF(0, 0), frame.size()));
    if (m_user.role != ZQParticipantRole::Teacher)
        viewUser()->configureStar();
    container->configureVideo(render);
    ZQRUserInfoView* strip = viewUser();
    const bool stripHidden = strip->testAttribute(Qt::WA_WState_ExplicitShowHide) && strip->isHidden();
    strip->setParent(container);
    ZQMTileFrame::setFrame(strip, QRectF(QPointF(0, 0), frame.size()));
    strip->raise();
    strip->setVisible(!stripHidden);
    // The strip follows the container's size.
    container->installEventFilter(this);
    // Kept as the reference for isEmbed and as the place to which resetVideoFrame returns.
    m_originFrame = frame;
    showName(m_user.username);
}

void ZQRViewCenter::resetFrameTo(const QRectF& frame, bool absent) {
    // The arguments are captured by value because the posted work may run after the caller has
    // returned. The frame is set first, since the refresh compares it with the original one.
    ZQMainThread::post(this, [this, frame, absent] {
        viewStatus()->setFrame(frame);
        refreshStateViewByAbsent(absent);
    });
}

void ZQRViewCenter::resetVideoFrame() {
    viewStatus()->setFrame(m_originFrame);
}

void ZQRViewCenter::clean() {
    dispose(m_viewState);
    dispose(m_viewUser);
    dispose(m_viewStatus);
    dispose(m_viewPlaceholder);
    dispose(m_viewAnimation);
    dispose(m_renderView);
}

void ZQRViewCenter::refreshStatusBy(quint64 mask) {
    viewStatus()->refreshStatusBy(mask);
    // The masked value converts to bool: 0x06 shows the placeholder, 0x05 hides it.
    viewPlaceholder()->setVisible(mask & OfflineBit);
    refreshStateViewByAbsent(mask & OfflineBit);
}

void ZQRViewCenter::refreshStateBy(quint64 mask) {
    viewState()->refreshStateBy(mask);
}

// An absent user shows no state at all. For one who is present, the command display is hidden
// while the video sits in its tile and shown once it has been moved out.
void ZQRViewCenter::refreshStateViewByAbsent(bool absent) {
    if (absent)
        viewState()->hideAllState();
    else if (isEmbed())
        viewState()->hideCommand();
    else
        viewState()->showCommand();
}

bool ZQRViewCenter::isEmbed() const {
    if (m_originFrame.isNull() || !m_viewStatus)
        return false;
    // An original frame at (100, 100) of 200 by 150 allows x from 95 to 305. A video of that size
    // at x 97 ends at 297 and counts as embedded; at x 110 it ends at 310 and does not. A smaller
    // frame inside the room counts too.
    const QRectF room =
        m_originFrame.adjusted(-EmbedTolerance, -EmbedTolerance, EmbedTolerance, EmbedTolerance);
    return room.contains(m_viewStatus->frame());
}

QRectF ZQRViewCenter::videoFrame() const {
    return m_viewStatus ? m_viewStatus->frame() : QRectF();
}

void ZQRViewCenter::changeVideoVisibililty(bool visible) {
    // The accessors build views that do not exist yet, so a hide made before setupView is recorded
    // on them and kept when the tile is placed.
    for (QWidget* view : {static_cast<QWidget*>(viewPlaceholder()), static_cast<QWidget*>(viewState()),
                          static_cast<QWidget*>(viewAnimation()), static_cast<QWidget*>(viewStatus()),
                          static_cast<QWidget*>(viewUser())})
        view->setVisible(visible);
}

void ZQRViewCenter::showName(const QString& name) {
    viewUser()->showName(name);
    viewState()->showName(name);
}

void ZQRViewCenter::updateUser(const QString& name) {
    // Stored as well as shown, because setupView shows the stored name again.
    m_user.username = name;
    showName(name);
}

void ZQRViewCenter::showPen(const QPixmap& pen) {
    viewState()->showPen(pen);
    viewUser()->showPen(pen);
}

void ZQRViewCenter::starsArrival(qint64 count) {
    viewUser()->starArrival(count);
    viewState()->starArrival(count);
}

void ZQRViewCenter::cardFlipByURL(const QUrl& url, qint64 totalPoint) {
    viewAnimation()->showAnimationBy(url);
    starsArrival(totalPoint);
}

void ZQRViewCenter::playerInFailure() {
    viewStatus()->configureVideo(new ZQRPlayerFailureView(m_offstage.get()));
}

bool ZQRViewCenter::eventFilter(QObject* watched, QEvent* event) {
    // Tests the pointer instead of calling viewUser, so a resize never builds a strip. The event
    // is not consumed and still reaches the container.
    if (watched == m_viewStatus && event->type() == QEvent::Resize && m_viewUser)
        ZQMTileFrame::setFrame(m_viewUser, QRectF(QPointF(0, 0), QSizeF(m_viewStatus->size())));
    return QObject::eventFilter(watched, event);
}
