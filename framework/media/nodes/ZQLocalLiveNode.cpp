/*
 * Runs the own user's media: entering sets up the preview and joins the channel, and the page's
 * device states become mutes of the local streams. Visibility follows the video flag alone. The
 * display is kept awake from a successful join until the node leaves or is destroyed.
 */
#include "ZQLocalLiveNode.h"

#include "media/livekit/ZQBaseLiveKit.h"
#include "media/video/ZQVideoView.h"
#include "platform/threading/ZQMainThread.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

ZQLocalLiveNode::ZQLocalLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                                 ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent)
    : ZQLiveNode(services, std::move(liveKit), videoView, user, parent) {}

ZQLocalLiveNode::~ZQLocalLiveNode() {
    // Covers a node destroyed without leaving; after leaveLiveRoom it finds no assertion and does
    // nothing.
    setIdleTimerDsiable(false);
}

void ZQLocalLiveNode::enterLiveRoom() {
    if (liveKit()) {
        liveKit()->setupLocalPreview(videoView() ? videoView()->videoCanvas() : nullptr);
        // A join result of 0 means success; a failed join leaves the display free to sleep.
        if (liveKit()->joinLiveChannel(uid()) == 0 && m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
            setIdleTimerDsiable(true);
    }
    showOrHideView();
}

void ZQLocalLiveNode::showOrHideView() {
    // The flag is read when the posted call runs, not when it is queued, so a quick mute and
    // unmute both apply the final value.
    ZQMainThread::post(this, [this] {
        if (ZQVideoView* view = videoView())
            view->setHidden(isVideoMuted());
    });
}

void ZQLocalLiveNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    // Runs before the session check, so frame and visibility are updated even without a session.
    ZQLiveNode::updateUserStatus(status);
    if (!liveKit())
        return;
    liveKit()->muteLocalStream(ZQBaseLiveKit::Audio, !status.microphone);
    liveKit()->muteLocalStream(ZQBaseLiveKit::Video, !status.camera);
}

void ZQLocalLiveNode::updateLimitStatus(const ZQJSEquipmentLimitEvent& event) {
    Q_UNUSED(event)
    showOrHideView();
}

void ZQLocalLiveNode::updateCameraStatus(const ZQJSBridgeDeviceStatus& status) {
    // This status carries "mute" itself, so it is not inverted as `camera` is in updateUserStatus.
    setVideoMutedFlag(status.mute);
    showOrHideView();
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Video, status.mute);
}

void ZQLocalLiveNode::updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) {
    muteAudio(status.mute);
}

void ZQLocalLiveNode::leaveLiveRoom() {
    if (liveKit())
        liveKit()->leaveLiveChannel();
    removeVideoView();
    setIdleTimerDsiable(false);
}

void ZQLocalLiveNode::muteAudio(bool mute) {
    if (liveKit())
        liveKit()->muteLocalStream(ZQBaseLiveKit::Audio, mute);
}

void ZQLocalLiveNode::setIdleTimerDsiable(bool disable) {
    if (disable) {
        if (m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
            m_ioAssertionID = m_services.displaySleep.create(QLatin1String(DisplaySleepReason));
        return;
    }
    if (m_ioAssertionID == ZQDisplaySleepAssertion::NoAssertion)
        return;
    // The id is reset as it is handed over, so each assertion is released once.
    m_services.displaySleep.release(std::exchange(m_ioAssertionID, ZQDisplaySleepAssertion::NoAssertion));
}
