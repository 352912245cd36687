/*
 * Ties a user's id and role to a render view, places that view and compares nodes by class and
 * user id. The view is held by a QPointer and checked before each use: it is null for a node made
 * without one, after removeVideoView, or once something else deleted it. The starting frame is
 * never overwritten, so resetVideoFrame can undo later placements.
 */
#include "ZQBaseLiveNode.h"

#include "media/livekit/ZQBaseLiveKit.h"
#include "media/video/ZQVideoView.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

ZQBaseLiveNode::ZQBaseLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                               ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_uid(user.uid)
    , m_role(user.role)
    , m_userName(user.username)
    , m_liveKit(std::move(liveKit))
    , m_videoView(videoView)
    , m_originFrame(user.ox, user.oy, user.owidth, user.oheight) {
    if (m_videoView) {
        m_videoView->setFrame(m_originFrame);
        m_videoView->setCornerRadius(isTeacher() ? TeacherCornerRadius : CornerRadius);
    }
}

ZQBaseLiveNode::ZQBaseLiveNode(ZQLiveNodeServices services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

ZQBaseLiveNode::~ZQBaseLiveNode() {
    // Does nothing when the view was already removed on leaving the room.
    removeVideoView();
}

bool ZQBaseLiveNode::isEqual(const QObject* other) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (other == this)
        return true;
    // The test runs one way: a ZQBaseLiveNode accepts a ZQLiveNode of the same user, but not the
    // reverse. It also makes the cast below valid.
    if (!other || !other->metaObject()->inherits(metaObject()))
        return false;
    return static_cast<const ZQBaseLiveNode*>(other)->uid() == m_uid;
}

bool ZQBaseLiveNode::isMyself() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_uid == m_services.user.userId();
}

void ZQBaseLiveNode::setVideoFrame(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_videoView)
        m_videoView->setFrame(frame);
}

void ZQBaseLiveNode::resetVideoFrame() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    setVideoFrame(m_originFrame);
}

void ZQBaseLiveNode::removeVideoView() {
    if (!m_videoView)
        return;
    // Later: the view may be the one whose mouse event got us here.
    m_videoView->hide();
    m_videoView->deleteLater();
    // Cleared now because the view lives on until the event loop deletes it, and later calls must
    // not reach it.
    m_videoView = nullptr;
}
