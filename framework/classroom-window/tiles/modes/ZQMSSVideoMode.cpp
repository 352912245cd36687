/*
 * Lets a student silence one classmate locally and keeps that choice apart from the page's own
 * microphone commands. A press goes from commandExcutedWith through micophoneAction to
 * studentMicophoneAction, which records the choice, mutes the audio and changes the masks. The way
 * back is configureMicphoneState, which reads the record and applies it through muteMicphoneBy.
 */
#include "ZQMSSVideoMode.h"

#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom/context/ZQClassroomContext.h"
#include "classroom/records/ZQMSSStateRecord.h"
#include "media/nodes/native/ZQMLiveRemoteNode.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QPointer>

ZQMSSVideoMode::ZQMSSVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                               std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                               quint64 index)
    : ZQMBaseVideoMode(std::move(services), std::move(user), std::move(liveKit), delegate, index) {}

// Defined here because the header only forward-declares the node and record types, and unique_ptr
// needs them complete to delete them.
ZQMSSVideoMode::~ZQMSSVideoMode() = default;

ZQMLiveNodeProtocol* ZQMSSVideoMode::node() {
    return remoteNode();
}

ZQMLiveRemoteNode* ZQMSSVideoMode::remoteNode() {
    if (!m_node)
        m_node = std::make_unique<ZQMLiveRemoteNode>(services().nodes(), liveKit(), userOrEmpty());
    return m_node.get();
}

std::unique_ptr<ZMKVideoUICenter> ZQMSSVideoMode::makeUICenter() {
    auto center = std::make_unique<ZMKVideoUICenter>(services().views(), user(), false,
                                                     ZQMWeak<ZQMCommandDelegate>(this));
    center->setDelegateTap(this);
    return center;
}

ZQMSSStateRecord& ZQMSSVideoMode::hearingRecord() {
    if (!m_hearingRecord) {
        const ZQUserManager& user = services().user;
        // The callback holds the user manager by reference, so that object must outlive the
        // record; the id is read when the callback runs, not here.
        m_hearingRecord = std::make_unique<ZQMSSStateRecord>(
            services().userDefaults, [&user] { return user.userId(); }, services().clock);
    }
    return *m_hearingRecord;
}

// ---- states

void ZQMSSVideoMode::updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) {
    ZQMBaseVideoMode::updateLimitStatus(limit);
    // The second argument is revert, hence the negation: a limit sets the bit, while a null event
    // or a false isLimit clears it.
    refreshStatusViewBy(StatusLimited, !(limit && limit->isLimit));
}

void ZQMSSVideoMode::cameraStateChanged(bool closed) {
    excuteOperation(CameraOperation, closed);
}

void ZQMSSVideoMode::mouseStateChanged(bool prohibited) {
    excuteOperation(StudentMouseOperation, prohibited);
}

void ZQMSSVideoMode::micophoneStateChanged(bool muted) {
    // In its slot the student's own choice stands.
    if (uiCenter().isEmbed())
        return;
    muteAudio(muted);
    excuteOperation(MicrophoneOperation, muted);
}

void ZQMSSVideoMode::updateOnlineStatus(const ZQJSBridgeOnlineUser& status) {
    ZQMBaseVideoMode::updateOnlineStatus(status);
    if (status.online)
        configureMicphoneState();
}

void ZQMSSVideoMode::resetVideoFrameBySignal() {
    ZQMBaseVideoMode::resetVideoFrameBySignal();
    configureMicphoneState();
}

qint64 ZQMSSVideoMode::changeVideoCategory(qint64 category) {
    // Category 1 sets StatusLimited; any other category clears it, and touches the views only if
    // the bit was set.
    if (category == 1)
        refreshStatusViewBy(StatusLimited, false);
    else if (currentStatus() & StatusLimited)
        refreshStatusViewBy(StatusLimited, true);
    return ZQMBaseVideoMode::changeVideoCategory(category);
}

bool ZQMSSVideoMode::shouldResponds() {
    return !isAbsent();
}

// ---- hearing the classmate

void ZQMSSVideoMode::commandExcutedWith(qint64 code) {
    Q_UNUSED(code)
    micophoneAction();
}

void ZQMSSVideoMode::micophoneAction() {
    // Bit 4 set means the classmate is heard. The initial mask 46 (32 + 8 + 4 + 2) holds it, so
    // muting asks first; with the bit clear, sound comes back without a question.
    if (!(currentCmdState() & CommandMicrophoneOn)) {
        studentMicophoneAction();
        return;
    }
    ZQClassRoomAlertDelegate* alerts = alertDelegate();
    if (!alerts)
        return;
    // The answer arrives through a callback, and the tile may be gone by then, so it is held
    // weakly.
    QPointer<ZQMSSVideoMode> self(this);
    // The doubled character is the text as the students have always read it.
    alerts->showConfirm(QStringLiteral("关闭后将听不到%1的的声音，确定关闭吗？").arg(userOrEmpty().username),
                        {QStringLiteral("关闭"), QStringLiteral("取消")}, [self](qint64 button) {
                            if (!self)
                                return;
                            if (button == 0)
                                self->studentMicophoneAction();
                            else
                                self->hideCommand();
                        });
}

void ZQMSSVideoMode::studentMicophoneAction() {
    // Read before excuteOperation changes the mask, so the record, the audio and the views all get
    // the same value.
    const bool off = currentCmdState() & CommandMicrophoneOn;
    hearingRecord().zq_recordSSStatusWith(services().classroom.classroomId(), userId(), off);
    muteAudio(off);
    excuteOperation(MicrophoneOperation, off);
}

void ZQMSSVideoMode::configureMicphoneState() {
    muteMicphoneBy(hearingRecord().zq_ssrecordMuteWithClassId(services().classroom.classroomId(), userId()));
}

// Leaves the record alone: applying a state here must not count as a new choice by the student.
void ZQMSSVideoMode::muteMicphoneBy(bool muted) {
    muteAudio(muted);
    excuteOperation(MicrophoneOperation, muted);
}
