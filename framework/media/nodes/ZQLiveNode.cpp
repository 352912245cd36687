/*
 * Stores what the page and the engine report in flags, then calls showOrHideView and
 * muteOrUnMuteRemoteVideo to act on them. Both hooks are empty here, so a subclass decides the
 * effect. Each flag is set before its hooks run, because they read the new state.
 */
#include "ZQLiveNode.h"

#include "media/video/ZQVideoView.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

ZQLiveNode::ZQLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                       ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent)
    : ZQBaseLiveNode(services, std::move(liveKit), videoView, user, parent) {}

void ZQLiveNode::enterLiveRoom() {
    showOrHideView();
}

void ZQLiveNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    setVideoFrame(QRectF(status.x, status.y, status.width, status.height));
    // The engine's onVideoMuted writes this flag too; the latest report wins.
    m_isVideoMuted = !status.camera;
    showOrHideView();
}

void ZQLiveNode::updateOnlineStatus(const ZQJSBridgeOnlineUser& user) {
    m_isOnline = user.online;
}

void ZQLiveNode::onJoined() {
    m_isJoined = true;
    showOrHideView();
    muteOrUnMuteRemoteVideo();
}

void ZQLiveNode::onOffline() {
    m_isJoined = false;
    showOrHideView();
}

void ZQLiveNode::onVideoMuted(bool muted) {
    m_isVideoMuted = muted;
    showOrHideView();
}

void ZQLiveNode::onBecomeActive() {
    m_isActive = true;
    showOrHideView();
    muteOrUnMuteRemoteVideo();
}

void ZQLiveNode::onResignActive() {
    m_isActive = false;
    // Hidden directly, not through the hook: the local node's hook looks only at the video flag
    // and could show the view again.
    if (ZQVideoView* view = videoView())
        view->hide();
    resetVideoFrame();
    muteOrUnMuteRemoteVideo();
}

void ZQLiveNode::refreshVideoViewMoveStatus(bool moved) {
    if (ZQVideoView* view = videoView())
        view->setIsMoved(moved);
}
