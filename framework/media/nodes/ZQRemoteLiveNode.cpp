/*
 * Keeps one remote participant's canvas, mutes, stream choice and view in step with the page's
 * entries and the engine's events. Page entries and joining change the flags first, then the mutes
 * go through m_streams, which remembers the last ones and sends them again on joining. What the
 * view shows is worked out separately, from the same flags, on the main thread.
 */
#include "ZQRemoteLiveNode.h"

#include "classroom/context/ZQClassroomContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/video/ZQVideoView.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQMainThread.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QJsonObject>

ZQRemoteLiveNode::ZQRemoteLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                                   ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent)
    : ZQLiveNode(services, std::move(liveKit), videoView, user, parent)
    , m_isLimited(services.classroom.isLowDevice()) {}

// A limited user who has not joined, or who is the teacher, gives false here, so neither the mute
// rule nor the background image applies to them.
bool ZQRemoteLiveNode::isLimited_Imp() const {
    return m_isLimited && isJoined() && !isTeacher();
}

void ZQRemoteLiveNode::enterLiveRoom() {
    if (liveKit())
        liveKit()->setupRemoteCanvas(videoView() ? videoView()->videoCanvas() : nullptr, uid());
    showOrHideView();
}

// The flags are read when the posted call runs, not when it is queued, so several quick changes
// all end in the latest state. The view is looked up there too, as it may be gone by then.
void ZQRemoteLiveNode::showOrHideView() {
    ZQMainThread::post(this, [this] {
        ZQVideoView* view = videoView();
        if (!view)
            return;
        view->setHidden(!isJoined() || isVideoMuted());
        view->showVideoBgView(isLimited_Imp());
    });
}

void ZQRemoteLiveNode::muteOrUnMuteRemoteVideo() {
    muteVideo(isLimited_Imp() || !isActive());
}

void ZQRemoteLiveNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    ZQLiveNode::updateUserStatus(status);
    muteAudio(!status.microphone);
    muteVideo(!status.camera);
}

void ZQRemoteLiveNode::updateOnlineStatus(const ZQJSBridgeOnlineUser& user) {
    // The old online flag is compared with the new one, so this must come before the base takes
    // the entry. A repeated entry with the same value records nothing.
    if (isOnline() && !user.online)
        qosRecordBySubevent(QStringLiteral("SIGNAL_LOST"), user.uid);
    else if (!isOnline() && user.online)
        qosRecordBySubevent(QStringLiteral("SIGNAL_ONLINE"), user.uid);
    ZQLiveNode::updateOnlineStatus(user);
}

void ZQRemoteLiveNode::qosRecordBySubevent(const QString& subEvent, quint64 userId) {
    const QJsonObject extra{{QStringLiteral("userid"), qint64(userId)}};
    m_services.qos.recordClassEvent(subEvent, {{QStringLiteral("extra"), extra}});
}

void ZQRemoteLiveNode::updateLimitStatus(const ZQJSEquipmentLimitEvent& event) {
    if (m_services.classroom.isLowDevice())
        return;
    const bool wasLimited = m_isLimited;
    m_isFluent = event.isFluent;
    m_isLimited = event.isLimit;
    // The new flag is already stored because the mute rule reads it. Going from false to true for
    // a joined student in an active room mutes the video; a repeated true sends no new mute.
    if (wasLimited != event.isLimit)
        muteOrUnMuteRemoteVideo();
    showOrHideView();
    if (!m_isLimited && liveKit())
        liveKit()->changeRemoteStreamOf(uid(), !event.isFluent);
}

void ZQRemoteLiveNode::leaveLiveRoom() {
    // The engine is given a null canvas before the view that owned it is removed.
    if (liveKit())
        liveKit()->setupRemoteCanvas(nullptr, uid());
    removeVideoView();
}

void ZQRemoteLiveNode::muteAudio(bool mute) {
    m_streams.muteAudio(liveKit().get(), uid(), mute);
}

void ZQRemoteLiveNode::muteVideo(bool mute) {
    m_streams.muteVideo(liveKit().get(), uid(), mute);
}

void ZQRemoteLiveNode::onJoined() {
    // The base goes first so that a mute it leads to is already in the record when joined()
    // repeats it.
    ZQLiveNode::onJoined();
    m_streams.joined(liveKit().get(), uid(), m_isLimited, m_isFluent);
}
