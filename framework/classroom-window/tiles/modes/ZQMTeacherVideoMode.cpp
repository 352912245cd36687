/*
 * Drives the teacher's own camera and microphone and the controls that act on the whole class. A
 * command on the teacher's own devices updates the tile, the local media and the page. A command
 * for all students updates the tile, sends the page one event for m_students, then posts a
 * notification that the students' tiles on this machine follow. The stage command is also written
 * to a record under the classroom id, which checkStageState reads when the views have been
 * configured.
 */
#include "ZQMTeacherVideoMode.h"

#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom/context/ZQClassroomContext.h"
#include "classroom/records/ZQRecorderContext.h"
#include "classroom/records/ZQStageStrategy.h"
#include "media/nodes/native/ZQMLiveLocalNode.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/events/native/tiles/ZQMJSClientToClassRoomEvent.h"

#include <QPointer>

ZQMTeacherVideoMode::ZQMTeacherVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                                         std::shared_ptr<ZQBaseLiveKit> liveKit,
                                         ZQMLiveViewDelegate* delegate, quint64 index)
    : ZQMTeacherSideVideoMode(std::move(services), std::move(user), std::move(liveKit), delegate, index) {}

// Defined here because the unique_ptr members need the full types of the node and the recorder,
// which the header only declares.
ZQMTeacherVideoMode::~ZQMTeacherVideoMode() = default;

ZQMLiveNodeProtocol* ZQMTeacherVideoMode::node() {
    return localNode();
}

ZQMLiveLocalNode* ZQMTeacherVideoMode::localNode() {
    if (!m_node)
        m_node = std::make_unique<ZQMLiveLocalNode>(services().nodes(), liveKit(), userOrEmpty());
    return m_node.get();
}

void ZQMTeacherVideoMode::configureViews() {
    ZQMTeacherSideVideoMode::configureViews();
    uiCenter().configureVideoDelegate(this);
    // The own tile is joined and present from the start.
    uiCenter().userJoined(true, false);
}

void ZQMTeacherVideoMode::didConfigureViews() {
    // The list starts empty at set-up, so configureStudents has to be called after it; until then
    // the class-wide commands name no student to the page.
    m_students.clear();
    checkStageState();
    setScaleEnable(true);
    setOnStageEnable(true);
}

ZQRecorderContext& ZQMTeacherVideoMode::recorderContext() {
    // Made on first use and kept, so reading the record at set-up and writing it on a command go
    // through the same context.
    if (!m_recorderContext) {
        m_recorderContext = std::make_unique<ZQRecorderContext>(
            services().userDefaults, std::make_shared<ZQStageStrategy>(services().clock));
    }
    return *m_recorderContext;
}

void ZQMTeacherVideoMode::checkStageState() {
    // No record, or one that says no, leaves the stage alone. Otherwise the tile and the window
    // are brought to the recorded state without writing the record again or checking the
    // prohibition.
    if (!recorderContext().resultOfBooleanByKey(services().classroom.classroomId()))
        return;
    excuteOperation(AllOnStageOperation, true);
    if (ZQMLiveViewDelegate* window = delegate())
        window->allStudentsOnStage(true);
}

// ---- states

void ZQMTeacherVideoMode::onJoined() {
    ZQMTeacherSideVideoMode::onJoined();
    // The own tile shows no card; the mask keeps its bits.
    uiCenter().refreshStatusBy(0);
}

void ZQMTeacherVideoMode::updateOnlineStatus(const ZQJSBridgeOnlineUser& status) {
    ZQMTeacherSideVideoMode::updateOnlineStatus(status);
    if (status.online)
        restoreBigModeFromRecord();
}

void ZQMTeacherVideoMode::allMousesProhabit(bool prohibited) {
    // Changes this tile's control only. Unlike studnetsMouseAction, it sends the page nothing and
    // posts no notification to the students' tiles.
    excuteOperation(StudentsMiceOperation, prohibited);
}

void ZQMTeacherVideoMode::allMicophoneMute(bool muted) {
    excuteOperation(StudentsMicrophonesOperation, muted);
}

void ZQMTeacherVideoMode::cameraStateChanged(bool closed) {
    excuteOperation(CameraOperation, closed);
    muteVideo(closed);
}

void ZQMTeacherVideoMode::mouseStateChanged(bool prohibited) {
    excuteOperation(StudentMouseOperation, prohibited);
}

void ZQMTeacherVideoMode::micophoneStateChanged(bool muted) {
    muteAudio(muted);
    excuteOperation(MicrophoneOperation, muted);
}

void ZQMTeacherVideoMode::lockVideo(bool willGoStage, bool scaleEnable) {
    ZQMTeacherSideVideoMode::lockVideo(willGoStage, scaleEnable);
    uiCenter().btnAllStageEnable(willGoStage);
}

quint64 ZQMTeacherVideoMode::statusAfter(quint64 bit, bool revert) {
    const quint64 status = ZQMTeacherSideVideoMode::statusAfter(bit, revert);
    // Comes after the base call so that the reminder follows the state that call leaves; the base
    // result is returned unchanged.
    showMediaTipsBy(currentStatus(), currentState());
    return status;
}

quint64 ZQMTeacherVideoMode::stateAfter(quint64 bit, bool revert) {
    const quint64 state = ZQMTeacherSideVideoMode::stateAfter(bit, revert);
    showMediaTipsBy(currentStatus(), currentState());
    return state;
}

// Only the state decides. The mask stays nonzero while either device is off, so switching the
// microphone on with the camera still off keeps the reminder; it goes when both are on.
void ZQMTeacherVideoMode::showMediaTipsBy(quint64 status, quint64 state) {
    Q_UNUSED(status)
    if (ZQClassRoomAlertDelegate* alerts = alertDelegate())
        alerts->showMediaTips(state & (ZQMStateBit::MicrophoneClosed | ZQMStateBit::CameraClosed));
}

void ZQMTeacherVideoMode::resetVideoFrame() {
    ZQMTeacherSideVideoMode::resetVideoFrame();
    ZQMLiveViewDelegate* window = delegate();
    if (!window)
        return;
    const QRectF slot = window->frameAtIndex(index());
    uiCenter().resetFrameTo(slot, false);
    reportReturnToSlot(slot);
}

// ---- commands

void ZQMTeacherVideoMode::commandExcutedWith(qint64 code) {
    switch (code) {
    case ZQMCommandCode::TeacherCamera:
        cameraAction();
        break;
    case ZQMCommandCode::TeacherMicrophone:
        micophoneAction();
        break;
    case ZQMCommandCode::StudentsMicrophones:
        studentsMicophoneAction();
        break;
    case ZQMCommandCode::Restore:
        resetVideoFrame();
        break;
    case ZQMCommandCode::StudentsMice:
        studnetsMouseAction();
        break;
    case ZQMCommandCode::AllStars:
        conferStars();
        break;
    case ZQMCommandCode::AllOnStage:
        allStudentsOnStage();
        break;
    default:
        break;
    }
}

void ZQMTeacherVideoMode::cameraAction() {
    // Switching on needs no question. Switching off does, and without an alert delegate the camera
    // simply stays on.
    if (!(currentCmdState() & CommandCameraOn)) {
        teacherCameraAction();
        return;
    }
    ZQClassRoomAlertDelegate* alerts = alertDelegate();
    if (!alerts)
        return;
    // Guards against an answer that arrives after the tile is gone. Button 0 is the first title,
    // continue; any other answer only hides the commands.
    QPointer<ZQMTeacherVideoMode> self(this);
    alerts->showConfirm(tip("Tips_Teacher_Close_Camera"),
                        {tip("Tips_Btn_Title_Continue"), tip("Tips_Btn_Title_Cancel")},
                        [self](qint64 button) {
                            if (!self)
                                return;
                            if (button == 0)
                                self->teacherCameraAction();
                            else
                                self->hideCommand();
                        });
}

void ZQMTeacherVideoMode::teacherCameraAction() {
    // The value excuteOperation returns goes to both the local video and the page, so the two
    // agree.
    const bool off = excuteOperation(CameraOperation, currentCmdState() & CommandCameraOn);
    muteVideo(off);
    sendUserState(ZQMJSClientToClassRoomEvent::Camera, userId(), userRole(), off);
}

void ZQMTeacherVideoMode::micophoneAction() {
    if (!(currentCmdState() & CommandMicrophoneOn)) {
        teacherMicophoneAction();
        return;
    }
    ZQClassRoomAlertDelegate* alerts = alertDelegate();
    if (!alerts)
        return;
    QPointer<ZQMTeacherVideoMode> self(this);
    alerts->showConfirm(tip("Tips_Teacher_Close_Micophone"),
                        {tip("Tips_Btn_Title_Continue"), tip("Tips_Btn_Title_Cancel")},
                        [self](qint64 button) {
                            if (!self)
                                return;
                            if (button == 0)
                                self->teacherMicophoneAction();
                            else
                                self->hideCommand();
                        });
}

void ZQMTeacherVideoMode::teacherMicophoneAction() {
    // Read once before anything changes: the page, the local audio and the tile all get this same
    // flag.
    const bool off = currentCmdState() & CommandMicrophoneOn;
    sendUserState(ZQMJSClientToClassRoomEvent::Micro, userId(), userRole(), off);
    muteAudio(off);
    excuteOperation(MicrophoneOperation, off);
}

void ZQMTeacherVideoMode::studentsMicophoneAction() {
    // With the students' microphones on, the bit is set and the request is true, meaning off. If
    // true comes back, each listed student is sent to the page as muted, and each student's tile
    // here receives true and mutes its own control.
    const bool off =
        excuteOperation(StudentsMicrophonesOperation, currentCmdState() & CommandStudentsMicrophonesOn);
    sendStudentsState(ZQMJSClientToClassRoomEvent::Micro, m_students, off);
    // The flag must go along as the object: the students' tiles ignore a notification without a
    // boolean or number.
    services().notifications.post(QLatin1String(ZQNotificationNames::TeacherChangeMicrophones), off);
}

void ZQMTeacherVideoMode::studnetsMouseAction() {
    const bool off = excuteOperation(StudentsMiceOperation, currentCmdState() & CommandStudentsMiceOn);
    sendStudentsState(ZQMJSClientToClassRoomEvent::Mouse, m_students, off);
    services().notifications.post(QLatin1String(ZQNotificationNames::TeacherChangeMice), off);
}

void ZQMTeacherVideoMode::allStudentsOnStage() {
    if (!onStageEnable())
        return;
    // A set bit means the command now offers to bring everyone up, so go is true; a clear bit
    // sends them back.
    const bool go = currentCmdState() & CommandAllOnStageOffered;
    // The prohibition stops both directions, and it returns before the record is touched, so a
    // refused command is not restored later.
    if (nodeContext().isOnstageProhibit) {
        showAlertIfNeed();
        return;
    }
    const QString classroom = services().classroom.classroomId();
    // Written for false as well as true, so that students sent back are not put on stage again at
    // the next set-up.
    recorderContext().updateRecordByKey(
        classroom, {{QStringLiteral("roomID"), classroom}, {QLatin1String(ZQRoomStage::FlagKey), go}});
    excuteOperation(AllOnStageOperation, go);
    if (ZQMLiveViewDelegate* window = delegate())
        window->allStudentsOnStage(go);
}

void ZQMTeacherVideoMode::conferStars() {
    if (!mayConferStar())
        return;
    // The 0 takes the place where a student's tile passes that student's id.
    if (ZQMLiveViewDelegate* window = delegate())
        window->sendStarToStudentWithUserName(userOrEmpty().username, 0);
}

// ---- drags, reported as they come

bool ZQMTeacherVideoMode::shouldVideoViewScale() {
    return scaleEnable() && !uiCenter().isEmbed() && isTeacher();
}

void ZQMTeacherVideoMode::touchesBeganPoint(QWidget* videoView, const QPointF& point) {
    // Reported even while the tile is still in its slot; there is no margin and no begin flag as
    // in ZQMTSVideoMode.
    if (ZQMLiveViewDelegate* window = delegate())
        window->videoViewTouchesBegan(videoView, point, index(), userOrEmpty(), uiCenter().isEmbed());
}

void ZQMTeacherVideoMode::touchesMovePoint(QWidget* videoView, const QPointF& point) {
    if (ZQMLiveViewDelegate* window = delegate())
        window->videoViewTouchesMove(videoView, point, index(), userOrEmpty());
}

void ZQMTeacherVideoMode::touchesEndPoint(QWidget* videoView, const QPointF& point) {
    if (ZQMLiveViewDelegate* window = delegate())
        window->videoViewTouchesEnd(videoView, point, index(), userOrEmpty());
}

void ZQMTeacherVideoMode::scaleBeginPoint(QWidget* videoView, const QPointF& point) {
    // Scaling this tile sends the window no begin or end.
    Q_UNUSED(videoView)
    Q_UNUSED(point)
}

void ZQMTeacherVideoMode::scaleEndPoint(QWidget* videoView, const QPointF& point) {
    Q_UNUSED(videoView)
    Q_UNUSED(point)
}
