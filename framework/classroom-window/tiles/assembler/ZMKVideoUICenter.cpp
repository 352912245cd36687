/*
 * Builds the stack of views that makes up one participant's tile and decides which of them show.
 * Views are made on first use, and setupView places them once in a parent; after that, masks,
 * presence and pointer events only show, hide or refresh them. Much of this rests on comparing two
 * rectangles: the slot kept in m_originFrame and the container's current frame, which may have
 * left the slot. Presence, class state and position meet in refreshStateViewByAbsent. Views are
 * created and changed on the main thread.
 */
#include "ZMKVideoUICenter.h"

#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMVideoView.h"
#include "classroom-window/tiles/ZQMVolumeShowView.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "classroom/context/ZQClassroomContext.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQLayerView.h"
#include "ui/ZQViewHelpers.h"

#include <QEvent>
#include <algorithm>

namespace {

// The two bits belong to different masks: this one is tested in the status mask, the next in the
// command mask.
constexpr quint64 AbsentBit = 2;
constexpr quint64 MicrophoneOnBit = 4;
constexpr qreal BackdropRadius = 2;
constexpr qreal CursorCorner = 20;
// The render host's frame before the container takes it over.
const QRectF VideoStartFrame(100, 100, 280, 160);

QCursor moveCursor() {
    return ZQBundle::frameworkCursor("Group_edit", 0, 0);
}

} // namespace

// No view is made here. The owner's id is read from m_services and not from the parameter, which
// has been moved from by then; m_services must therefore be declared before m_ownerID in the
// class, as members are initialised in order of declaration.
ZMKVideoUICenter::ZMKVideoUICenter(ZMKVideoUICenterServices services, std::optional<ZQRoomUser> user,
                                   bool isTeacher, ZQMWeak<ZQMCommandDelegate> commandDelegate,
                                   QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_isTeacher(isTeacher)
    , m_user(std::move(user))
    , m_ownerID(m_services.user.userId())
    , m_commandDelegate(commandDelegate) {}

ZMKVideoUICenter::~ZMKVideoUICenter() {
    cleanSubViews();
    // What was never placed, or lies inside the container.
    for (QWidget* view : {static_cast<QWidget*>(m_viewVideo), static_cast<QWidget*>(m_volumeShowView)})
        dropView(view);
}

// Detaching takes the view out of its parent's children at once, so deleting the parent later
// cannot delete it a second time. Null is accepted, because several views are made only on demand.
void ZMKVideoUICenter::dropView(QWidget* view) {
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// Empty until setupView has finished. The list runs from the topmost to the lowest of the three,
// the reverse of the order in which setupView places them.
QList<QWidget*> ZMKVideoUICenter::sortSubViewArray() const {
    if (!m_builtSortList)
        return {};
    return {m_viewStatus, m_viewPlaceholder, m_bottomPlaceView};
}

// A widget without a parent is a window of its own, so showing a view that was never placed would
// open it on the desktop. Such views are left alone, and so is null.
void ZMKVideoUICenter::setPlacedHidden(QWidget* view, bool hidden) {
    if (view && view->parentWidget())
        view->setHidden(hidden);
}

bool ZMKVideoUICenter::teacherSeesStudent() const {
    return m_services.user.isTeacher() && userRole() == StudentRole;
}

// ---- views

ZQMVideoContainer* ZMKVideoUICenter::viewStatus() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_viewStatus) {
        const ZQMStatusTable status = ZQMContainerFactory::statusInfoBy(userId(), userRole(), m_ownerID,
                                                                        m_isTeacher, false, m_services.user);
        m_viewStatus = new ZQMVideoContainer(status, false, m_services.classroom.globalScreenRadio(), nullptr,
                                             m_services.screenWidth);
        // A teacher can tap every tile. Anyone else gets taps only on tiles that are neither the
        // teacher's nor their own.
        if (m_isTeacher || (userRole() != TeacherRole && userId() != m_ownerID))
            m_viewStatus->setDelegateTap(this);
        // An explicit hide also keeps the container from appearing together with its parent; it
        // stays hidden until the user joins or changeStatusVisbale shows it.
        m_viewStatus->setHidden(true);
        // The strip and the live volume bar cover the container whatever its size.
        m_viewStatus->installEventFilter(this);
    }
    return m_viewStatus;
}

ZQMPlaceholderView* ZMKVideoUICenter::viewPlaceholder() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_viewPlaceholder) {
        m_viewPlaceholder = new ZQMPlaceholderView(userRole() == TeacherRole, m_services.user,
                                                   m_services.classroom.globalScreenRadio());
        if (!hasUser())
            m_viewPlaceholder->hideTitleAndRefreshLayout();
    }
    return m_viewPlaceholder;
}

// The host takes m_sdkType as it stands at the first call, which setupView makes at the latest.
// ZQMVideoView fixes its engine at creation, so a later value would have no effect on it.
ZQMVideoView* ZMKVideoUICenter::viewVideo() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_viewVideo) {
        m_viewVideo = new ZQMVideoView(userId(), VideoStartFrame, m_sdkType);
        m_videoCanvas = m_viewVideo->videoCanvas();
    }
    return m_viewVideo;
}

ZQMVolumeShowView* ZMKVideoUICenter::volumeShowView() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_volumeShowView)
        m_volumeShowView = new ZQMVolumeShowView();
    return m_volumeShowView;
}

// A second meter, separate from the live one: it lies beside the container in the tile's parent
// and stands in while the user is not there, whereas the live bar lies inside the container.
ZQMVolumeShowView* ZMKVideoUICenter::volumeShowViewNone() {
    if (!m_volumeShowViewNone)
        m_volumeShowViewNone = new ZQMVolumeShowView();
    return m_volumeShowViewNone;
}

ZQMStateView* ZMKVideoUICenter::viewState() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_viewState) {
        m_viewState = ZQMStateView::viewWithUser(userId(), userRole(), m_ownerID, m_isTeacher,
                                                 m_commandDelegate, {m_services.user, m_services.timers});
    }
    return m_viewState;
}

ZQMCommandView* ZMKVideoUICenter::viewCommand() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A viewer who is not a teacher gets no command overlay on the teacher's tile or on their own,
    // so every caller has to check for null.
    if (!m_isTeacher && (userRole() == TeacherRole || userId() == m_ownerID))
        return nullptr;
    // m_commandMade records the attempt itself, so a factory that returned null is not asked again
    // at each call.
    if (!m_viewCommand && !m_commandMade) {
        m_commandMade = true;
        m_viewCommand = ZQMCommandView::viewWithUser(userId(), userRole(), m_ownerID, m_isTeacher,
                                                     m_commandDelegate, {m_services.user, m_services.timers});
    }
    return m_viewCommand;
}

ZQCardAnimation* ZMKVideoUICenter::viewAnimation() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_viewAnimation)
        m_viewAnimation = new ZQCardAnimation(m_services.timers);
    return m_viewAnimation;
}

// ---- building

void ZMKVideoUICenter::setupView(QWidget* parent, const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Setup runs once: with m_supView already set, a second call changes nothing. Qt stacks
    // children in the order they are parented, so the order below is also the stacking order, from
    // the backdrop at the bottom to the card on top.
    if (!parent || m_supView)
        return;
    m_supView = parent;
    auto* backdrop = new ZQLayerView(parent);
    backdrop->setObjectName(QStringLiteral("bottomPlaceView"));
    backdrop->setBackgroundColor(backdropColor());
    backdrop->setCornerRadius(BackdropRadius);
    backdrop->show();
    m_bottomPlaceView = backdrop;

    viewPlaceholder()->setParent(parent);
    m_viewPlaceholder->show();
    if (hasUser()) {
        volumeShowViewNone()->setParent(parent);
        m_volumeShowViewNone->show();
    }
    ZQMVideoContainer* container = viewStatus();
    container->setParent(parent);
    container->setHidden(true);
    container->configureVideo(viewVideo());

    viewState()->setParent(parent);
    m_viewState->show();
    if (ZQMCommandView* command = viewCommand()) {
        // The overlay stays hidden until the tile shows it.
        command->setParent(parent);
        command->setHidden(true);
    }
    // The strip goes into the container before the live bar, which showVolumeView then raises
    // above it. A tile without a user gets no bar yet; changeStatusVisbale adds it when needed.
    configureStatusUserInfo();
    if (hasUser())
        showVolumeView();
    // Layout comes after parenting because setFrame rounds edges by the parent's place in the
    // window.
    updateLayout(frame, true);
    showName(m_user ? m_user->username : QString());

    viewAnimation()->setParent(parent);
    // The card shows itself when it plays.
    m_viewAnimation->setHidden(true);
    // updateLayout has already sized the card, but as a parentless window rounded from zero; it is
    // placed again now that its parent counts.
    ZQMTileFrame::setFrame(m_viewAnimation, frame);
    // From here on sortSubViewArray returns the views, so willSendToBack can restack them.
    m_builtSortList = true;
}

void ZMKVideoUICenter::configureStatusUserInfo() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_viewUser)
        return;
    m_viewUser = new ZQMUserInfoView();
    if (userRole() != TeacherRole)
        m_viewUser->configureStar();
    ZQMVideoContainer* container = viewStatus();
    m_viewUser->setParent(container);
    m_viewUser->show();
    fillContainer(m_viewUser);
}

void ZMKVideoUICenter::showVolumeView() {
    ZQMVideoContainer* container = viewStatus();
    ZQMVolumeShowView* bar = volumeShowView();
    // On top of the container's subviews, over its whole frame: the container
    // takes a press only where one of its own subviews lies.
    bar->setParent(container);
    bar->raise();
    bar->show();
    fillContainer(bar);
}

void ZMKVideoUICenter::fillContainer(QWidget* view) {
    if (m_viewStatus && view && view->parentWidget() == m_viewStatus)
        ZQMTileFrame::setFrame(view, QRectF(QPointF(0, 0), ZQMTileFrame::frame(m_viewStatus).size()));
}

bool ZMKVideoUICenter::eventFilter(QObject* watched, QEvent* event) {
    // setFrame stores the exact frame before it changes the geometry, so the new size can already
    // be read here. The base call returns false, which lets the container handle the event itself
    // afterwards.
    if (watched == m_viewStatus && event->type() == QEvent::Resize) {
        fillContainer(m_viewUser);
        fillContainer(m_volumeShowView);
    }
    return QObject::eventFilter(watched, event);
}

void ZMKVideoUICenter::configureVideoDelegate(ZQMWeak<ZQMathVideoViewDelegate> delegate) {
    viewStatus()->setDelegate(delegate);
}

// The video host and the live bar are not in the list: lying inside the container they go with it,
// unless the destructor detaches them first.
void ZMKVideoUICenter::cleanSubViews() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A view may be the one whose event led here: each goes once control is
    // back in the event loop.
    for (QWidget* view : {static_cast<QWidget*>(m_viewState), static_cast<QWidget*>(m_viewStatus),
                          static_cast<QWidget*>(m_viewCommand), static_cast<QWidget*>(m_viewPlaceholder),
                          static_cast<QWidget*>(m_volumeShowViewNone), m_bottomPlaceView.data(),
                          static_cast<QWidget*>(m_viewAnimation), static_cast<QWidget*>(m_viewUser)})
        dropView(view);
}

// ---- layout

void ZMKVideoUICenter::setContainerFrame(const QRectF& frame) {
    // Moves the container alone. The slot in m_originFrame stays, which is how isEmbed and
    // isSplitted can tell that the video has left it.
    ZQMTileFrame::setFrame(viewStatus(), frame);
    // A hidden container hears of its new size only when shown.
    fillContainer(m_viewUser);
    fillContainer(m_volumeShowView);
}

// Moves the slot and all that stays in it. With containVideo false the container keeps its place,
// so a video outside the slot is not pulled back by a new layout.
void ZMKVideoUICenter::updateLayout(const QRectF& frame, bool containVideo) {
    if (m_bottomPlaceView)
        ZQMTileFrame::setFrame(m_bottomPlaceView, frame);
    ZQMTileFrame::setFrame(viewPlaceholder(), frame);
    if (m_volumeShowViewNone)
        ZQMTileFrame::setFrame(m_volumeShowViewNone, frame);
    if (containVideo)
        setContainerFrame(frame);
    ZQMTileFrame::setFrame(viewState(), frame);
    if (ZQMCommandView* command = viewCommand())
        ZQMTileFrame::setFrame(command, frame);
    m_originFrame = frame;
    ZQMTileFrame::setFrame(viewAnimation(), frame);
}

void ZMKVideoUICenter::forceSetFrame(const QRectF& frame, bool absent) {
    setContainerFrame(frame);
    refreshStateViewByAbsent(absent);
}

void ZMKVideoUICenter::resetFrameTo(const QRectF& frame, bool absent) {
    // Once class has begun, an absent user's container keeps its frame; forceSetFrame moves it
    // regardless. The overlays are refreshed in both cases.
    if (!(m_isClassBegin && absent))
        setContainerFrame(frame);
    refreshStateViewByAbsent(absent);
}

QRectF ZMKVideoUICenter::videoFrame() const {
    return m_viewStatus ? ZQMTileFrame::frame(m_viewStatus) : QRectF();
}

QRectF ZMKVideoUICenter::locationInView(const QWidget* view) {
    return m_viewState ? m_viewState->locationInView(view) : QRectF();
}

// ---- content

void ZMKVideoUICenter::showName(const QString& name) {
    if (m_viewUser)
        m_viewUser->showName(name);
    viewState()->showName(name);
}

void ZMKVideoUICenter::showPen(const QPixmap& pen) {
    viewState()->showPen(pen);
    if (m_viewUser)
        m_viewUser->showPen(pen);
}

void ZMKVideoUICenter::starsArrival(qint64 count) {
    if (m_viewUser)
        m_viewUser->starArrival(count);
    viewState()->starArrival(count);
}

void ZMKVideoUICenter::startInitialTotalPoint(qint64 count) {
    starsArrival(count);
}

void ZMKVideoUICenter::cardFlipByURL(const QUrl& url, qint64 totalPoint) {
    ZQCardAnimation* animation = viewAnimation();
    // A card without a parent would open as a window, so it plays only once placed. The star count
    // is updated either way.
    if (animation->parentWidget())
        animation->showAnimationBy(url);
    starsArrival(totalPoint);
}

void ZMKVideoUICenter::refreshStudentStageCount(qint64 count) {
    // This strip belongs to the state overlay and is not m_viewUser, which lies in the container.
    // It may be null.
    if (ZQMUserInfoProtocol* strip = viewState()->viewUser())
        strip->refreshStageCount(count);
}

void ZMKVideoUICenter::refreshVolumeWithVolume(qint64 level) {
    // Levels run from 0 to 255 and are scaled to 0 to 1: 51 gives 0.2, and 300 is first cut to 255
    // and gives 1.
    const qint64 clamped = std::clamp<qint64>(level, 0, 255);
    volumeShowView()->showVolumeControl(float(clamped) / 255.0f);
}

void ZMKVideoUICenter::refreshStateBy(quint64 mask) {
    viewState()->refreshStateBy(mask);
}

void ZMKVideoUICenter::btnAllStageEnable(bool enabled) {
    if (ZQMCommandView* command = viewCommand())
        command->btnAllStageEnable(enabled);
    viewState()->btnAllStageEnable(enabled);
}

void ZMKVideoUICenter::hideCommandView() {
    if (ZQMCommandView* command = viewCommand())
        command->hideCommand();
}

void ZMKVideoUICenter::showUserView() {
    setPlacedHidden(m_viewUser, false);
}

void ZMKVideoUICenter::showStateView() {
    setPlacedHidden(m_viewState, false);
}

// ---- masks and presence

void ZMKVideoUICenter::refreshStatusBy(quint64 mask) {
    viewStatus()->refreshStatusBy(mask);
    // A mask of 6 has the bit set and counts as absent; 4 does not. The placeholder shows exactly
    // when the user is absent.
    const bool absent = mask & AbsentBit;
    setPlacedHidden(viewPlaceholder(), !absent);
    refreshStateViewByAbsent(absent);
    if (!hasMics() && m_volumeShowViewNone)
        m_volumeShowViewNone->changeVolumeColor(ZQMVolumeShowView::Absent);
    if (!absent || isEmbed())
        setPlacedHidden(m_volumeShowViewNone, true);
}

void ZMKVideoUICenter::refreshCommandBy(quint64 mask) {
    viewState()->refreshCommandBy(mask);
    changeVolumeColor(mask);
    if (ZQMCommandView* command = viewCommand())
        command->refreshCommandBy(mask);
}

void ZMKVideoUICenter::changeVolumeColor(quint64 commandMask) {
    ZQMVolumeShowView* bar = volumeShowView();
    // An open microphone starts at 0.1, a short line, until refreshVolumeWithVolume brings a
    // level. For a closed one the line is hidden and the bar is red, so the full level set there
    // is not seen.
    if (commandMask & MicrophoneOnBit) {
        bar->changeVolumeColor(ZQMVolumeShowView::Level);
        bar->showVolumeControl(0.1f);
    } else {
        bar->changeVolumeColor(ZQMVolumeShowView::Closed);
        bar->showVolumeControl(1.0f);
    }
}

void ZMKVideoUICenter::changeStatusVisbale(bool hidden) {
    ZQMVideoContainer* container = viewStatus();
    setPlacedHidden(container, hidden);
    if (hidden)
        return;
    ZQMVolumeShowView* bar = volumeShowView();
    // A tile set up without a user has no live bar in its container, so it is added at the first
    // showing. A bar already in place keeps its colour and level.
    if (bar->parentWidget() != container) {
        showVolumeView();
        bar->changeVolumeColor(ZQMVolumeShowView::Level);
    }
}

void ZMKVideoUICenter::userJoined(bool joined, bool absent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Set before the refresh at the end, which reads it. The container and the placeholder then
    // swap: one shows exactly when the other is hidden.
    m_userJoined = joined;
    setPlacedHidden(viewStatus(), !joined);
    setPlacedHidden(viewPlaceholder(), joined);
    setPlacedHidden(m_volumeShowViewNone, joined);
    refreshStateViewByAbsent(absent);
}

void ZMKVideoUICenter::showStageCount(bool show) {
    ZQMUserInfoProtocol* strip = viewState()->viewUser();
    if (!strip)
        return;
    if (show)
        strip->showStageCount();
    else
        strip->hideStageCount();
}

// Settles the overlays from four facts: whether class has begun, whether the user is absent,
// whether they have joined, and whether the video is in its slot. Code that changes one of these
// calls this afterwards. Before class the container's strip always shows and position plays no
// part.
void ZMKVideoUICenter::refreshStateViewByAbsent(bool absent) {
    ZQMStateView* state = viewState();
    if (!m_isClassBegin) {
        setPlacedHidden(m_viewUser, false);
        if (!absent || m_userJoined) {
            state->hideAllStateIgnoreMouse();
            if (teacherSeesStudent())
                showStageCount(true);
        } else {
            state->hideAllState();
            showStageCount(false);
        }
        return;
    }
    // For a user who has joined, this is not the last word: the code below runs on and shows the
    // strip again if the video is out of its slot.
    if (absent) {
        setPlacedHidden(m_viewUser, true);
        if (!m_userJoined) {
            state->hideAllState();
            showStageCount(false);
        }
    }
    // Without a join nothing more changes, so a user who is neither absent nor joined keeps the
    // overlays as they are.
    if (!m_userJoined)
        return;
    // In the slot the container's strip gives way and the state overlay drops its buttons; outside
    // it the strip returns and the state overlay carries the buttons, so the command overlay is
    // closed to avoid showing them twice.
    if (isEmbed()) {
        state->hideCommand();
        if (teacherSeesStudent())
            showStageCount(true);
        setPlacedHidden(m_viewUser, true);
        return;
    }
    showStageCount(false);
    setPlacedHidden(m_viewUser, false);
    state->showCommand();
    if (ZQMCommandView* command = viewCommand(); command && command->isShowing())
        command->hideCommand();
}

// ---- queries

bool ZMKVideoUICenter::hasMics() const {
    return m_services.classroom.localLasMics();
}

bool ZMKVideoUICenter::isEmbed() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Before the first layout there is no slot to compare with, and the video counts as being in
    // it.
    if (m_originFrame == QRectF())
        return true;
    // The margin allows for small differences between the frames. Containment is enough, so a
    // smaller video anywhere inside the slot is embedded too.
    const QRectF slot = m_originFrame.adjusted(-EmbedMargin, -EmbedMargin, EmbedMargin, EmbedMargin);
    return slot.contains(videoFrame());
}

// True only without overlap. For a slot 168 wide at x 0, a video at x 100 in the same row still
// overlaps and is not split, while one at x 168 merely touches the edge and is. A video that
// overlaps but reaches past the margin is neither embedded nor split.
bool ZMKVideoUICenter::isSplitted() const {
    return !m_originFrame.intersects(videoFrame());
}

bool ZMKVideoUICenter::shouldDrag() {
    return !m_isBigMode && m_isClassBegin;
}

// Without a tap delegate, or after it is gone, the answer is no; the next two queries work the
// same way.
bool ZMKVideoUICenter::shouldResponds() {
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    return tap && tap->shouldResponds();
}

bool ZMKVideoUICenter::isOnStageProhibit() {
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    return tap && tap->isOnStageProhibit();
}

bool ZMKVideoUICenter::shouldRespondsDoubleClick() {
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    return tap && tap->shouldRespondsDoubleClickOnStage(!isEmbed());
}

void ZMKVideoUICenter::showAlertIfNeed() {
    if (ZQMathVideoViewTapDelegate* tap = m_delegateTap.get())
        tap->showAlertIfNeed();
}

// ---- the pointer

void ZMKVideoUICenter::cursorMoveInVideoView() {
    if (!m_isClassBegin)
        return;
    // Only in the slot do the overlays change places: the buttons come up and the state and strip
    // make room. Outside it a move affects the cursor alone.
    if (isEmbed()) {
        if (ZQMCommandView* command = viewCommand())
            command->showCommand();
        setPlacedHidden(m_viewState, true);
        setPlacedHidden(m_viewUser, true);
    }
    // The rectangles are worked out anew at every move, so they follow the container's current
    // size.
    if (m_isTeacher && shouldDrag())
        resetCursor();
    else
        resetDefaultCursor();
}

void ZMKVideoUICenter::cursorOutOfVideoView() {
    if (!m_isClassBegin)
        return;
    if (ZQMCommandView* command = viewCommand())
        command->hideCommand();
    setPlacedHidden(m_viewState, false);
    // In the slot the container's strip stays hidden even after the pointer has left; only outside
    // does it come back.
    if (isEmbed())
        viewState()->hideCommand();
    else
        setPlacedHidden(m_viewUser, false);
}

// Resets the overlays by position, without waiting for a pointer event: in the slot, fully apart
// from it, or overlapping it in part. isEmbed is asked first, so its margin decides for a video
// close to the slot.
void ZMKVideoUICenter::controlPanelRecheck() {
    if (!m_isClassBegin)
        return;
    ZQMCommandView* command = viewCommand();
    if (isEmbed()) {
        if (command)
            command->showCommand();
        setPlacedHidden(m_viewUser, true);
        setPlacedHidden(m_viewState, true);
    } else if (isSplitted()) {
        viewState()->showCommand();
        // This hides the command widget itself, where hideCommand would only close its buttons.
        // The state overlay shows the buttons instead.
        setPlacedHidden(command, true);
        setPlacedHidden(m_viewState, false);
        setPlacedHidden(m_viewUser, false);
        // Two strips carry a stage count: this one in the container, and the state overlay's,
        // which showStageCount reaches.
        if (m_viewUser)
            m_viewUser->hideStageCount();
        showStageCount(false);
    } else {
        if (command)
            command->hideCommand();
        setPlacedHidden(m_viewState, false);
        setPlacedHidden(m_viewUser, false);
    }
}

void ZMKVideoUICenter::doubleClickControlPanelRecheck() {
    if (!m_isClassBegin)
        return;
    // Unlike controlPanelRecheck, this shows the state and strip in the slot and leaves the
    // command overlay alone.
    if (isEmbed()) {
        setPlacedHidden(m_viewUser, false);
        setPlacedHidden(m_viewState, false);
        return;
    }
    viewState()->showCommand();
    setPlacedHidden(viewCommand(), true);
    setPlacedHidden(m_viewState, false);
    setPlacedHidden(m_viewUser, false);
}

void ZMKVideoUICenter::willSendToBack() {
    // A video outside its slot is not sent behind m_pptView.
    if (!isEmbed() || !m_supView)
        return;
    for (QWidget* view : sortSubViewArray())
        Math::zq_sendToBehindWithView(m_supView, view, m_pptView);
}

void ZMKVideoUICenter::resetCursor() {
    ZQMVideoContainer* container = viewStatus();
    const QSizeF size = ZQMTileFrame::frame(container).size();
    const qreal w = size.width();
    const qreal h = size.height();
    const QSizeF corner(CursorCorner, CursorCorner);
    // In the slot the corners get the move cursor as well, so the whole tile shows a single one.
    // Outside it, opposite corners share a resize cursor, because they stretch along the same
    // diagonal.
    const bool embedded = isEmbed();
    const QCursor falling =
        embedded ? moveCursor() : ZQBundle::frameworkCursor("zoom_lurd_mouse_icon_copy", 15, 15);
    const QCursor rising =
        embedded ? moveCursor() : ZQBundle::frameworkCursor("zoom_ldru_mouse_icon", 15, 15);
    // The corner squares overlap the rectangle for the whole area. In a container of 168 by 126
    // the bottom right one starts at 148, 106.
    container->setCursorRects({{QRectF(QPointF(0, 0), size), moveCursor()},
                               {QRectF(QPointF(0, 0), corner), falling},
                               {QRectF(QPointF(w - CursorCorner, 0), corner), rising},
                               {QRectF(QPointF(0, h - CursorCorner), corner), rising},
                               {QRectF(QPointF(w - CursorCorner, h - CursorCorner), corner), falling}});
}

void ZMKVideoUICenter::resetDefaultCursor() {
    ZQMVideoContainer* container = viewStatus();
    const QRectF bounds(QPointF(0, 0), ZQMTileFrame::frame(container).size());
    // One rectangle covers everything, without resize corners. Big mode gives the arrow even to a
    // teacher.
    container->setCursorRects(
        {{bounds, !m_isBigMode && m_isTeacher ? moveCursor() : QCursor(Qt::ArrowCursor)}});
}
