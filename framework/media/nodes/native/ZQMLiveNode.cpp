/*
 * Keeps the participant's id, role and the online, joined, video-muted and active flags that a
 * tile reads. Page entries and engine events only store a flag here, and joining also calls a
 * virtual hook where a derived node can adjust the video.
 */
#include "ZQMLiveNode.h"

#include "classroom/room/ZQRoomUser.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

ZQMLiveNode::ZQMLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                         const ZQRoomUser& user, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_uid(user.userid)
    , m_role(user.role)
    , m_liveKit(std::move(liveKit)) {}

void ZQMLiveNode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    m_isVideoMuted = !status.camera;
}

void ZQMLiveNode::updateOnlineStatus(const ZQJSBridgeOnlineUser& user) {
    m_isOnline = user.online;
}

void ZQMLiveNode::onJoined() {
    // Set before the hook runs, because the remote node's override reads isJoined() to decide on
    // the mute.
    m_isJoined = true;
    changeVideoStateIfNeed();
}

void ZQMLiveNode::onOffline() {
    m_isJoined = false;
}

void ZQMLiveNode::onVideoMuted(bool muted) {
    m_isVideoMuted = muted;
}

void ZQMLiveNode::onBecomeActive() {
    m_isActive = true;
}

void ZQMLiveNode::onResignActive() {
    m_isActive = false;
}

qint64 ZQMLiveNode::changeVideoCategory(qint64 category) {
    Q_UNUSED(category)
    return 0;
}
