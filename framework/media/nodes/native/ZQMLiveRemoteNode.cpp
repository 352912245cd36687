/*
 * Decides for one remote participant whether the video is muted at the engine and whether the high
 * or low stream is asked for. The page's limit entries, the viewer's quality choice, joining and
 * room activity each update their flags and then lead to changeVideoStateIfNeed(), which sends the
 * mute through m_streams. That record is repeated on joining. The view is left to the tile, which
 * asks shouldHideVideo().
 */
#include "ZQMLiveRemoteNode.h"

#include "classroom/context/ZQClassroomContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "network/qos/ZQQosSink.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QJsonObject>

ZQMLiveRemoteNode::ZQMLiveRemoteNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                                     const ZQRoomUser& user, QObject* parent)
    : ZQMLiveNode(services, std::move(liveKit), user, parent)
    , m_isLimited(services.classroom.isLowDevice())
    , m_isFluent(services.classroom.isMediumDevice()) {}

void ZQMLiveRemoteNode::enterLiveRoomWithCavas(QObject* canvas) {
    if (liveKit())
        liveKit()->setupRemoteCanvas(canvas, uid());
}

void ZQMLiveRemoteNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    ZQMLiveNode::updateUserStatus(status);
    muteAudio(!status.microphone);
    muteVideo(!status.camera);
}

void ZQMLiveRemoteNode::updateOnlineStatus(const ZQJSBridgeOnlineUser& user) {
    // Needs the flag from the previous entry, so it runs before the base overwrites it; an
    // unchanged value records nothing.
    if (isOnline() && !user.online)
        qosRecordByCategory(ZQQosRecorder::SignalLost, user.uid);
    else if (!isOnline() && user.online)
        qosRecordByCategory(ZQQosRecorder::SignalOnline, user.uid);
    ZQMLiveNode::updateOnlineStatus(user);
}

void ZQMLiveRemoteNode::qosRecordByCategory(ZQQosRecorder::Code code, quint64 userId) {
    const QString subEvent = ZQQosRecorder::classRoomSubEvent(code);
    // A code without a sub-event name is not recorded.
    if (subEvent.isEmpty())
        return;
    const QJsonObject extra{{QStringLiteral("userid"), qint64(userId)}};
    m_services.qos.recordClassEvent(subEvent, {{QStringLiteral("extra"), extra}});
}

void ZQMLiveRemoteNode::updateLimitStatus(const ZQJSEquipmentLimitEvent& event) {
    if (m_services.classroom.isLowDevice())
        return;
    const bool wasLimited = m_isLimited;
    m_isFluent = event.isFluent;
    m_isLimited = event.isLimit;
    // Only a change of the limited flag judges the mute again, but the stream below is asked for
    // on each unlimited entry, as isFluent may have changed alone.
    if (wasLimited != event.isLimit)
        changeVideoStateIfNeed();
    if (!m_isLimited && liveKit())
        liveKit()->changeRemoteStreamOf(uid(), !event.isFluent);
}

qint64 ZQMLiveRemoteNode::changeVideoCategory(qint64 category) {
    if (m_services.classroom.isLowDevice())
        return 0;
    switch (category) {
    case Fluent:
        if (liveKit())
            liveKit()->changeRemoteStreamOf(uid(), false);
        m_isLimited = false;
        m_isFluent = true;
        break;
    case Clear:
        if (liveKit())
            liveKit()->changeRemoteStreamOf(uid(), true);
        m_isLimited = false;
        m_isFluent = false;
        break;
    // Minimal (1) and any unknown value such as 7 end here. No stream is asked for, since the
    // video is to be muted.
    default:
        m_isLimited = true;
        m_isFluent = false;
        break;
    }
    changeVideoStateIfNeed();
    return 0;
}

// A limited user who has not joined yet falls to the activity rule, so in an active room the
// recorded mute is false until joining judges it again.
qint64 ZQMLiveRemoteNode::changeVideoStateIfNeed() {
    if (role() == Teacher)
        return 0;
    if (m_isLimited && isJoined())
        muteVideo(true);
    else
        muteVideo(!isActive());
    return 0;
}

bool ZQMLiveRemoteNode::shouldHideVideo() const {
    // The limited flag is tested by itself because muteVideo() here updates only the stream
    // record, not isVideoMuted().
    return !isJoined() || isVideoMuted() || m_isLimited;
}

void ZQMLiveRemoteNode::muteAudio(bool mute) {
    m_streams.muteAudio(liveKit().get(), uid(), mute);
}

void ZQMLiveRemoteNode::muteVideo(bool mute) {
    m_streams.muteVideo(liveKit().get(), uid(), mute);
}

void ZQMLiveRemoteNode::onJoined() {
    // The base sets the joined flag and calls changeVideoStateIfNeed(), so for a limited student
    // the record already says muted when joined() repeats it. Run the other way round, joined()
    // would send the older mute first.
    ZQMLiveNode::onJoined();
    m_streams.joined(liveKit().get(), uid(), m_isLimited, m_isFluent);
}

void ZQMLiveRemoteNode::onBecomeActive() {
    // The mute rule reads isActive(), so the base must store it first.
    ZQMLiveNode::onBecomeActive();
    changeVideoStateIfNeed();
}

void ZQMLiveRemoteNode::onResignActive() {
    ZQMLiveNode::onResignActive();
    changeVideoStateIfNeed();
}
