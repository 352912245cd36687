/*
 * Keeps a student's tile in step with direct state calls, the teacher tile's classroom-wide
 * notifications and the commands pressed on the tile. All three end in excuteOperation, and the
 * camera, microphone and mouse commands also send the new state to the page. Observers are added
 * while the views are configured and removed in the destructor. Drags and scales pass through
 * touchCounts, and m_touchBeginSent links a reported begin to its later end.
 */
#include "ZQMTSVideoMode.h"

#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "media/nodes/native/ZQMLiveRemoteNode.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/events/native/tiles/ZQMJSClientToClassRoomEvent.h"

#include <QPointer>

namespace {

// A boolean or a number, read as a flag; none for anything else.
std::optional<bool> numberFlag(const QVariant& object) {
    // The stored type decides, not whether the value could be converted: the string "1" gives
    // none, and so does an empty object.
    switch (object.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        // Any nonzero number is true, so -1 and 0.5 count as well as 1.
        return object.toDouble() != 0;
    default:
        return std::nullopt;
    }
}

} // namespace

ZQMTSVideoMode::ZQMTSVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                               std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                               quint64 index)
    : ZQMTeacherSideVideoMode(std::move(services), std::move(user), std::move(liveKit), delegate, index) {}

ZQMTSVideoMode::~ZQMTSVideoMode() {
    // The callbacks hold a bare this, so they must be gone before the tile is. Both were added
    // under this observer, so one call covers them.
    services().notifications.removeObserver(this);
}

ZQMLiveNodeProtocol* ZQMTSVideoMode::node() {
    return remoteNode();
}

ZQMLiveRemoteNode* ZQMTSVideoMode::remoteNode() {
    // Built on the first request with the user and live kit of that moment, then reused. The tile
    // owns it, so callers must not keep the pointer longer than the tile.
    if (!m_node)
        m_node = std::make_unique<ZQMLiveRemoteNode>(services().nodes(), liveKit(), userOrEmpty());
    return m_node.get();
}

void ZQMTSVideoMode::configureViews() {
    ZQMTeacherSideVideoMode::configureViews();
    uiCenter().configureVideoDelegate(this);
    regiserNotification();
}

void ZQMTSVideoMode::didConfigureViews() {
    setScaleEnable(true);
}

void ZQMTSVideoMode::regiserNotification() {
    ZQNotificationCenter& notifications = services().notifications;
    notifications.addObserver(QLatin1String(ZQNotificationNames::TeacherChangeMicrophones), this,
                              [this](const ZQNotification& notification) { micophoneChanged(notification); });
    notifications.addObserver(QLatin1String(ZQNotificationNames::TeacherChangeMice), this,
                              [this](const ZQNotification& notification) { mouseChanged(notification); });
}

void ZQMTSVideoMode::micophoneChanged(const ZQNotification& notification) {
    // Only this tile's state changes. Nothing is sent to the page, because the teacher's tile has
    // already sent one event for its whole student list before posting. An object that is not a
    // flag leaves the tile as it was.
    if (const std::optional<bool> muted = numberFlag(notification.object))
        excuteOperation(MicrophoneOperation, *muted);
}

void ZQMTSVideoMode::mouseChanged(const ZQNotification& notification) {
    if (const std::optional<bool> prohibited = numberFlag(notification.object))
        excuteOperation(StudentMouseOperation, *prohibited);
}

// ---- states

void ZQMTSVideoMode::updateOnlineStatus(const ZQJSBridgeOnlineUser& status) {
    ZQMTeacherSideVideoMode::updateOnlineStatus(status);
    // A student who goes offline while shown big is put back in the slot; coming online again may
    // bring the big tile back from the record.
    if (status.online)
        restoreBigModeFromRecord();
    else if (isBigVideoMode())
        resetVideoFrame();
}

void ZQMTSVideoMode::cameraStateChanged(bool closed) {
    excuteOperation(CameraOperation, closed);
}

void ZQMTSVideoMode::mouseStateChanged(bool prohibited) {
    excuteOperation(StudentMouseOperation, prohibited);
}

void ZQMTSVideoMode::micophoneStateChanged(bool muted) {
    // The student's own program mutes itself.
    excuteOperation(MicrophoneOperation, muted);
}

void ZQMTSVideoMode::refreshStageCount(qint64 count) {
    uiCenter().refreshStudentStageCount(count);
}

void ZQMTSVideoMode::resetVideoFrame() {
    ZQMTeacherSideVideoMode::resetVideoFrame();
    ZQMLiveViewDelegate* window = delegate();
    if (!window)
        return;
    const QRectF slot = window->frameAtIndex(index());
    setVideoFrame(slot);
    reportReturnToSlot(slot);
}

// ---- commands

void ZQMTSVideoMode::commandExcutedWith(qint64 code) {
    switch (code) {
    case ZQMCommandCode::StudentCamera:
        cameraAction();
        break;
    case ZQMCommandCode::StudentMicrophone:
        studentMicophoneAction();
        break;
    case ZQMCommandCode::Restore:
        resetVideoFrame();
        break;
    case ZQMCommandCode::StudentMouse:
        studentMouseAction();
        break;
    // A new command needs its own case above, or pressing it would send a star.
    default:
        conferStar();
        break;
    }
}

void ZQMTSVideoMode::cameraAction() {
    // Only switching off asks first: with CommandCameraOn clear the camera is off, and it is
    // switched on at once.
    if (!(currentCmdState() & CommandCameraOn)) {
        studentCameraAction();
        return;
    }
    ZQClassRoomAlertDelegate* alerts = alertDelegate();
    if (!alerts)
        return;
    // The answer may come after the tile has been destroyed; the QPointer is null by then and the
    // answer is dropped.
    QPointer<ZQMTSVideoMode> self(this);
    alerts->showConfirm(tip("Tips_Teacher_Behavior_Inelegant"),
                        {tip("Tips_Btn_Title_Turn_Off"), tip("Tips_Btn_Title_Cancel")},
                        [self](qint64 button) {
                            if (self && button == 0)
                                self->studentCameraAction();
                        });
}

// The command bit serves as the request: CommandCameraOn set means on now, so true asks for off,
// and a clear bit asks for on. The page gets what excuteOperation returns, not the bit.
void ZQMTSVideoMode::studentCameraAction() {
    // The student's program turns its camera off when the page tells it.
    const bool off = excuteOperation(CameraOperation, currentCmdState() & CommandCameraOn);
    sendUserState(ZQMJSClientToClassRoomEvent::Camera, userId(), userRole(), off);
}

void ZQMTSVideoMode::studentMicophoneAction() {
    const bool off = currentCmdState() & CommandMicrophoneOn;
    sendUserState(ZQMJSClientToClassRoomEvent::Micro, userId(), userRole(), off);
    excuteOperation(MicrophoneOperation, off);
    services().notifications.post(QLatin1String(ZQNotificationNames::StudentMicrophone));
}

void ZQMTSVideoMode::studentMouseAction() {
    const bool off = excuteOperation(StudentMouseOperation, currentCmdState() & CommandMouseOn);
    sendUserState(ZQMJSClientToClassRoomEvent::Mouse, userId(), userRole(), off);
    services().notifications.post(QLatin1String(ZQNotificationNames::StudentMouse));
}

void ZQMTSVideoMode::conferStar() {
    if (!mayConferStar())
        return;
    if (ZQMLiveViewDelegate* window = delegate())
        window->sendStarToStudentWithUserName(userOrEmpty().username, userId());
}

// ---- drags, reported once the tile has left its slot

bool ZQMTSVideoMode::shouldVideoViewScale() {
    return scaleEnable() && !uiCenter().isEmbed();
}

bool ZQMTSVideoMode::touchCounts(QWidget* videoView) const {
    const ZQMLiveViewDelegate* window = delegate();
    const QRectF slot = window ? window->frameAtIndex(index()) : QRectF();
    if (slot.isNull())
        return true;
    const QRectF frame = videoView ? ZQMTileFrame::frame(videoView) : videoFrame();
    // A slot at (100, 100) of 160 by 120 grows to x 98 to 262 and y 98 to 222. A tile of the same
    // size at (102, 100) ends at x 262 and is still inside; at (103, 100) it ends at 263 and
    // counts.
    return !slot.adjusted(-SlotMargin, -SlotMargin, SlotMargin, SlotMargin).contains(frame);
}

void ZQMTSVideoMode::reportBegin(QWidget* videoView, const QPointF& point) {
    ZQMLiveViewDelegate* window = delegate();
    if (!window || !touchCounts(videoView))
        return;
    m_touchBeginSent = true;
    window->videoViewTouchesBegan(videoView, point, index(), userOrEmpty(), uiCenter().isEmbed());
}

void ZQMTSVideoMode::reportEnd(QWidget* videoView, const QPointF& point) {
    ZQMLiveViewDelegate* window = delegate();
    // The tile's place is not checked here: one dropped back into its slot still gets the end for
    // a begin already sent. Without a begin, no end goes out.
    if (!m_touchBeginSent || !window)
        return;
    m_touchBeginSent = false;
    window->videoViewTouchesEnd(videoView, point, index(), userOrEmpty());
}

void ZQMTSVideoMode::touchesBeganPoint(QWidget* videoView, const QPointF& point) {
    reportBegin(videoView, point);
}

void ZQMTSVideoMode::touchesMovePoint(QWidget* videoView, const QPointF& point) {
    if (!touchCounts(videoView))
        return;
    // The first move out of the slot sends the late begin, then itself. If a slot-sized tile is
    // dragged 1 and then 5 to the right, the press and first move send nothing, the second sends
    // begin and move, and the release sends the end.
    if (!m_touchBeginSent)
        reportBegin(videoView, point);
    if (ZQMLiveViewDelegate* window = delegate())
        window->videoViewTouchesMove(videoView, point, index(), userOrEmpty());
}

void ZQMTSVideoMode::touchesEndPoint(QWidget* videoView, const QPointF& point) {
    reportEnd(videoView, point);
}

void ZQMTSVideoMode::scaleBeginPoint(QWidget* videoView, const QPointF& point) {
    reportBegin(videoView, point);
}

void ZQMTSVideoMode::scaleEndPoint(QWidget* videoView, const QPointF& point) {
    reportEnd(videoView, point);
}
