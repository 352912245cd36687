// What every participant node shares: identity and roles, equality by user,
// the view's corners and frames, the drag switch, the view going with the
// node, and the support-staff node that does nothing at all.
#include "media/nodes/ZQBaseLiveNode.h"
#include "NodeFixture.h"
#include "media/nodes/ZQFiremanLiveNode.h"
#include "media/nodes/ZQLocalLiveNode.h"
#include "media/nodes/ZQRemoteLiveNode.h"

#include <QPointer>
#include <limits>

using BaseLiveNode = NodeFixture;

// The fractional frame tells the stored frame from the placed one: originFrame() keeps 40.4 and
// 120.6, while the widget gets whole pixels, 40 and 121, so rounding is expected and plain
// truncation to 120 would fail. The corner radius follows the role: role 1 gives 10, and both role
// 2 and role 0 give 4.
TEST_F(BaseLiveNode, TakesTheUserAndPlacesTheViewWithItsRolesCorners) {
    const struct {
        const char* name;
        quint64 uid;
        quint64 role;
        bool myself;
        bool teacher;
        qreal radius;
    } cases[] = {
        {"the teacher", 1, 1, false, true, 10},
        {"a student", 7, 2, false, false, 4},
        {"a student of role 0", 8, 0, false, false, 4},
        {"myself", Myself, 2, true, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row for 4242 is built as a remote node too, so isMyself() must come from the user id
        // and not from the node's class.
        const auto node = make<ZQRemoteLiveNode>(user(c.uid, c.role, {40.4, 30, 160, 120.6}));
        EXPECT_EQ(node->uid(), c.uid);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(node->userName(), QStringLiteral("user %1").arg(c.uid));
        EXPECT_EQ(node->liveKit(), kit);
        EXPECT_EQ(node->isMyself(), c.myself);
        EXPECT_EQ(node->isTeacher(), c.teacher);
        EXPECT_FALSE(node->isFireman());
        EXPECT_EQ(node->originFrame(), QRectF(40.4, 30, 160, 120.6));
        EXPECT_EQ(node->videoView()->geometry(), QRect(40, 30, 160, 121));
        EXPECT_EQ(node->videoView()->cornerRadius(), c.radius);
    }
}

TEST_F(BaseLiveNode, NodesAreEqualByUserWithinTheirClass) {
    const auto remote = make<ZQRemoteLiveNode>(user(7));
    // Same uid with role 1 instead of 2: the role plays no part in equality.
    const auto sameUser = make<ZQRemoteLiveNode>(user(7, 1));
    const auto otherUser = make<ZQRemoteLiveNode>(user(8));
    const auto local = make<ZQLocalLiveNode>(user(7));
    const auto plain = make<ZQLiveNode>(user(7));

    EXPECT_TRUE(remote->isEqual(remote.get()));
    EXPECT_TRUE(remote->isEqual(sameUser.get()));
    EXPECT_FALSE(remote->isEqual(otherUser.get()));
    // The comparison is not symmetric. The argument has to be of the class of the node asked, or
    // derived from it, so the remote node rejects the plain one while the plain node accepts the
    // remote one. Code that compares nodes of mixed classes depends on which side it asks.
    EXPECT_FALSE(remote->isEqual(local.get())); // not a remote node
    EXPECT_FALSE(remote->isEqual(plain.get())); // a base class of it
    EXPECT_TRUE(plain->isEqual(remote.get()));  // a subclass of it
    EXPECT_FALSE(remote->isEqual(&container));  // not a node
    EXPECT_FALSE(remote->isEqual(nullptr));
    // The hash is that of the uid alone, which keeps it in step with equality: two nodes equal by
    // user must also hash alike.
    EXPECT_EQ(qHash(*remote), qHash(quint64(7)));
}

TEST_F(BaseLiveNode, FramesMoveTheViewAndResetReturnsToTheOrigin) {
    const auto node = make<ZQRemoteLiveNode>(user(7, 2, {40, 30, 160, 120}));
    ZQVideoView* view = node->videoView();

    node->setVideoFrame(QRectF(500, 400, 320, 240));
    EXPECT_EQ(view->geometry(), QRect(500, 400, 320, 240));
    // Frames that are no place are refused and leave the view where it is.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad frame of each kind: a NaN coordinate, a negative width, an infinite height. The
    // status entry after the loop brings NaN by the other route, and the view must still stand at
    // 500, 400 from the last good frame.
    for (const QRectF& bad : {QRectF(nan, 1, 2, 3), QRectF(1, 2, -3, 4), QRectF(1, 2, 3, qInf())})
        node->setVideoFrame(bad);
    node->updateUserStatus(status(7, true, true, QRectF(nan, nan, nan, nan)));
    EXPECT_EQ(view->geometry(), QRect(500, 400, 320, 240));

    // Reset goes back to the frame the node was made with, not to the frame before the last move.
    node->resetVideoFrame();
    EXPECT_EQ(view->geometry(), QRect(40, 30, 160, 120));

    // A status entry moves the view but keeps the origin.
    node->updateUserStatus(status(7, true, true, {10, 20, 200, 150}));
    EXPECT_EQ(view->geometry(), QRect(10, 20, 200, 150));
    EXPECT_EQ(node->originFrame(), QRectF(40, 30, 160, 120));

    // A starting frame that is no place is not applied either.
    const auto badStart = make<ZQRemoteLiveNode>(user(8, 2, {nan, 0, 160, 120}));
    // The empty geometry is what makeView() gave the view, since it passes an empty QRectF; the
    // refused frame leaves it untouched.
    EXPECT_EQ(badStart->videoView()->geometry(), QRect(0, 0, 0, 0));
}

TEST_F(BaseLiveNode, TheDragSwitchReachesTheView) {
    const auto node = make<ZQRemoteLiveNode>(user(7));
    node->refreshVideoViewMoveStatus(true);
    EXPECT_TRUE(node->videoView()->isMoved());
    node->refreshVideoViewMoveStatus(false);
    EXPECT_FALSE(node->videoView()->isMoved());
}

TEST_F(BaseLiveNode, TheViewGoesWithTheNode) {
    auto node = make<ZQRemoteLiveNode>(user(7));
    QPointer<ZQVideoView> view = node->videoView();
    node.reset();
    // The view may be deleted at once or hidden and deleted later, and both are accepted here. No
    // event loop runs in the test, so runQueuedChanges() has to send the deferred delete before
    // the QPointer can turn null.
    EXPECT_TRUE(!view || view->isHidden());
    runQueuedChanges();
    EXPECT_FALSE(view);

    // A view its container took along first is no trouble.
    auto orphan = make<ZQRemoteLiveNode>(user(8));
    // Deleting the view directly stands for the container's destruction. The node must notice it,
    // and the calls below then run without a view; they have no expectations of their own, so
    // getting through them is the test.
    delete orphan->videoView();
    EXPECT_FALSE(orphan->videoView());
    orphan->enterLiveRoom();
    orphan->onJoined();
    orphan->setVideoFrame(QRectF(1, 2, 3, 4));
    orphan->leaveLiveRoom();
    runQueuedChanges();
}

TEST_F(BaseLiveNode, TheSupportStaffNodeDoesNothing) {
    // Built from the services alone, without make(), because this node takes no media session,
    // view or user.
    ZQFiremanLiveNode node(services);
    EXPECT_EQ(node.uid(), 0u);
    EXPECT_EQ(node.role(), 0u);
    EXPECT_FALSE(node.liveKit());
    EXPECT_FALSE(node.videoView());
    EXPECT_FALSE(node.isJoined());

    node.enterLiveRoom();
    node.updateUserStatus(status(0, false, false));
    node.updateOnlineStatus(online(0, true));
    node.updateOnlineStatus(online(0, false));
    node.updateLimitStatus(downGrading("close"));
    node.updateCameraStatus(device(0, "close"));
    node.updateMicrophoneStatus(device(0, "close"));
    node.setVideoFrame(QRectF(1, 2, 3, 4));
    node.resetVideoFrame();
    node.muteAudio(true);
    node.onJoined();
    node.onVideoMuted(true);
    node.onOffline();
    node.onResignActive();
    node.onBecomeActive();
    node.refreshVideoViewMoveStatus(true);
    node.leaveLiveRoom();
    runQueuedChanges();

    // Checked after the queue has run, so an effect that was merely postponed would show up here
    // as well.
    EXPECT_TRUE(kit->calls.isEmpty());
    EXPECT_TRUE(media.env.qos.entries().isEmpty());
    EXPECT_TRUE(displaySleep.reasons.isEmpty());
    EXPECT_FALSE(node.isJoined());
}
