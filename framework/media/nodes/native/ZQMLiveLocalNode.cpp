/*
 * Drives the own user's side of the channel: preview, join, local mutes and leave, each sent
 * straight to the shared live kit. Entering takes the display-sleep assertion once the join is
 * accepted, and leaving or destruction gives it back. The assertion id is the only state added to
 * the base, and it guards against taking or releasing twice.
 */
#include "ZQMLiveLocalNode.h"

#include "media/livekit/ZQBaseLiveKit.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

ZQMLiveLocalNode::ZQMLiveLocalNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                                   const ZQRoomUser& user, QObject* parent)
    : ZQMLiveNode(services, std::move(liveKit), user, parent) {
    setIsJoined(true);
}

ZQMLiveLocalNode::~ZQMLiveLocalNode() {
    setIdleTimerDsiable(false);
}

// Without a live kit there is no preview, no join and no assertion.
void ZQMLiveLocalNode::enterLiveRoomWithCavas(QObject* canvas) {
    if (!liveKit())
        return;
    liveKit()->setupLocalPreview(canvas);
    if (liveKit()->joinLiveChannel(uid()) == 0 && m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
        setIdleTimerDsiable(true);
}

void ZQMLiveLocalNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    ZQMLiveNode::updateUserStatus(status);
    if (!liveKit())
        return;
    // The entry says whether a device is on while the engine is told whether to mute, hence the
    // negation: camera true sends mute false.
    liveKit()->muteLocalStream(ZQBaseLiveKit::Audio, !status.microphone);
    liveKit()->muteLocalStream(ZQBaseLiveKit::Video, !status.camera);
}

void ZQMLiveLocalNode::updateCameraStatus(const ZQJSBridgeDeviceStatus& status) {
    // The flag is kept even without a live kit, since the tile reads it to decide what to show.
    setIsVideoMuted(status.mute);
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Video, status.mute);
}

void ZQMLiveLocalNode::updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) {
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Audio, status.mute);
}

void ZQMLiveLocalNode::leaveLiveRoom() {
    if (liveKit())
        liveKit()->leaveLiveChannel();
    // Released even when there is no live kit to leave; with nothing held this does nothing.
    setIdleTimerDsiable(false);
}

void ZQMLiveLocalNode::muteAudio(bool mute) {
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Audio, mute);
}

void ZQMLiveLocalNode::muteVideo(bool mute) {
    setIsVideoMuted(mute);
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Video, mute);
}

void ZQMLiveLocalNode::setIdleTimerDsiable(bool disable) {
    if (disable) {
        if (m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
            m_ioAssertionID = m_services.displaySleep.create(QLatin1String(DisplaySleepReason));
        return;
    }
    if (m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
        return;
    // The id is reset before release() is called, so a later call finds NoAssertion and returns
    // early.
    m_services.displaySleep.release(std::exchange(m_ioAssertionID, ZQDisplaySleepAssertion::NoAssertion));
}
