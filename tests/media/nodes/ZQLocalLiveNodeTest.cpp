// The own user's node over a recording media session: preview and join, the
// display kept awake while in the channel, the local mutes and the view's
// visibility, and leaving.
#include "media/nodes/ZQLocalLiveNode.h"
#include "NodeFixture.h"

#include <QPointer>

using LocalLiveNode = NodeFixture;

TEST_F(LocalLiveNode, EnteringPreviewsOnTheViewsCanvasAndJoins) {
    const struct {
        const char* name;
        qint64 type;
    } engines[] = {{"Agora", ZQBaseLiveKit::Agora}, {"Tencent", ZQBaseLiveKit::Tencent}};
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.name);
        // The session is replaced before the node is made, because make() hands the current one to
        // the node and makeView() takes the engine type from it.
        kit = std::make_shared<RecordingLiveKit>(Myself, engine.type, media);
        const auto node = make<ZQLocalLiveNode>(user(Myself));
        // makeView() shows the view, so it is hidden first; otherwise the last check of the loop
        // would pass even if entering never showed it.
        node->videoView()->hide();
        node->enterLiveRoom();
        EXPECT_EQ(kit->takeCalls(), (QStringList{"setupLocalPreview(canvas)", "joinLiveChannel(4242)"}));
        EXPECT_EQ(kit->previewCanvas, node->videoView()->videoCanvas());
        // Entering queues the visibility change, so the view's state is read after the queue has
        // run.
        runQueuedChanges();
        EXPECT_FALSE(node->videoView()->isHidden());
    }
}

TEST_F(LocalLiveNode, AJoinTheEngineAcceptsKeepsTheDisplayAwakeUntilLeaving) {
    const auto node = make<ZQLocalLiveNode>(user(Myself));
    QPointer<ZQVideoView> view = node->videoView();
    node->enterLiveRoom();
    EXPECT_EQ(displaySleep.reasons, QStringList{"Tandeo in class"});
    // The fake gives out 100 as its first id. The node keeps that id to release it later, and 0
    // means that it holds none.
    EXPECT_EQ(displaySleep.held, QList<quint32>{100});
    EXPECT_EQ(node->ioAssertionID(), 100u);

    // The engine reports that the entry failed; the owner enters again and
    // the assertion held stays the only one.
    node->enterLiveRoom();
    // A second request would replace the stored id 100, and the first assertion could then no
    // longer be released. The node therefore asks when it holds none, and the count of reasons
    // stays at 1.
    EXPECT_EQ(displaySleep.reasons.size(), 1);
    EXPECT_EQ(node->ioAssertionID(), 100u);

    // Drops the preview and join calls of both entries, so that the next list holds just what
    // leaving does.
    kit->takeCalls();
    node->leaveLiveRoom();
    EXPECT_EQ(kit->takeCalls(), QStringList{"leaveLiveChannel()"});
    EXPECT_EQ(displaySleep.released, QList<quint32>{100});
    EXPECT_TRUE(displaySleep.held.isEmpty());
    // Back at 0 after the release, so the id is not held on to once it has been given back.
    EXPECT_EQ(node->ioAssertionID(), 0u);
    runQueuedChanges();
    EXPECT_FALSE(view); // out of its container
}

TEST_F(LocalLiveNode, AJoinTheEngineRefusesTakesNoAssertion) {
    // A negative result is a refusal by the engine. The assertion depends on it, the view's
    // visibility does not.
    kit->joinResult = -2;
    const auto node = make<ZQLocalLiveNode>(user(Myself));
    node->enterLiveRoom();
    EXPECT_TRUE(displaySleep.reasons.isEmpty());
    EXPECT_EQ(node->ioAssertionID(), 0u);
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden()); // the view shows all the same

    // The owner's retry, accepted this time, takes it.
    kit->joinResult = 0;
    // The retry runs on the same node, so a refused join must leave it able to enter again.
    node->enterLiveRoom();
    EXPECT_EQ(displaySleep.held, QList<quint32>{100});

    // Leaving without an assertion releases nothing.
    const auto refused = make<ZQLocalLiveNode>(user(Myself));
    kit->joinResult = -1;
    refused->enterLiveRoom();
    refused->leaveLiveRoom();
    // The first node still holds assertion 100 at this point. The empty list shows that the
    // refused node, whose id is 0, releases neither an id of its own nor the one held by the other
    // node.
    EXPECT_EQ(displaySleep.released, QList<quint32>{});
}

TEST_F(LocalLiveNode, WhereTheDisplayCannotBeKeptAwakeTheNextEntryTriesAgain) {
    // Here the join succeeds and the assertion fails. The id stays 0, which is what lets the
    // second entry ask again: the fake has noted two reasons by then, but the refused request used
    // up no id, so the granted one is 100.
    displaySleep.refuse = true;
    const auto node = make<ZQLocalLiveNode>(user(Myself));
    node->enterLiveRoom();
    EXPECT_EQ(node->ioAssertionID(), 0u);
    displaySleep.refuse = false;
    node->enterLiveRoom();
    EXPECT_EQ(displaySleep.reasons.size(), 2);
    EXPECT_EQ(node->ioAssertionID(), 100u);
}

TEST_F(LocalLiveNode, ANodeDroppedWithoutLeavingLetsTheDisplaySleep) {
    auto node = make<ZQLocalLiveNode>(user(Myself));
    node->enterLiveRoom();
    ASSERT_EQ(displaySleep.held, QList<quint32>{100});
    // Dropped without leaveLiveRoom(), so the release has to come from the node's destruction.
    // Without it the display would be kept awake with no node left to let it sleep.
    node.reset();
    EXPECT_TRUE(displaySleep.held.isEmpty());
    EXPECT_EQ(displaySleep.released, QList<quint32>{100});
}

// In the expected calls the first number is the stream, 2 for the microphone and 3 for the camera,
// and the second is 1 for muted. The page's flags say "on", so they arrive inverted: camera off
// with microphone on gives (2,0), then (3,1). A status entry sends both, audio first, while a
// device entry sends its own stream alone.
TEST_F(LocalLiveNode, PageEntriesMuteTheOwnStreamsAndShowOrHideTheView) {
    const struct {
        const char* name;
        std::function<void(ZQLocalLiveNode&)> entry;
        QStringList calls;
        bool hidden;
    } cases[] = {
        {"status: camera and microphone on",
         [](ZQLocalLiveNode& n) { n.updateUserStatus(status(Myself, true, true)); },
         {"muteLocalStream(2,0)", "muteLocalStream(3,0)"},
         false},
        {"status: camera off",
         [](ZQLocalLiveNode& n) { n.updateUserStatus(status(Myself, false, true)); },
         {"muteLocalStream(2,0)", "muteLocalStream(3,1)"},
         true},
        {"status: microphone off",
         [](ZQLocalLiveNode& n) { n.updateUserStatus(status(Myself, true, false)); },
         {"muteLocalStream(2,1)", "muteLocalStream(3,0)"},
         false},
        {"camera closed",
         [](ZQLocalLiveNode& n) { n.updateCameraStatus(device(Myself, "close")); },
         {"muteLocalStream(3,1)"},
         true},
        {"camera opened",
         [](ZQLocalLiveNode& n) { n.updateCameraStatus(device(Myself, "open")); },
         {"muteLocalStream(3,0)"},
         false},
        {"microphone closed",
         [](ZQLocalLiveNode& n) { n.updateMicrophoneStatus(device(Myself, "close")); },
         {"muteLocalStream(2,1)"},
         false},
        {"audio muted", [](ZQLocalLiveNode& n) { n.muteAudio(true); }, {"muteLocalStream(2,1)"}, false},
        {"video reported off", [](ZQLocalLiveNode& n) { n.onVideoMuted(true); }, {}, true},
        {"down-grading", [](ZQLocalLiveNode& n) { n.updateLimitStatus(downGrading("close")); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = make<ZQLocalLiveNode>(user(Myself));
        // Entering and clearing the queue gives each row the same start: a shown view and an empty
        // call list. The view hides for the camera, not for the microphone. A reported video state
        // changes the view without a mute call, and down-grading changes nothing on this node.
        node->enterLiveRoom();
        runQueuedChanges();
        kit->takeCalls();
        c.entry(*node);
        EXPECT_EQ(kit->takeCalls(), c.calls);
        runQueuedChanges();
        EXPECT_EQ(node->videoView()->isHidden(), c.hidden);
        EXPECT_FALSE(node->isLimited());
    }
}

TEST_F(LocalLiveNode, LeavingTheActiveRoomHidesTheViewAtOnceAndReturningShowsIt) {
    const auto node = make<ZQLocalLiveNode>(user(Myself, 2, {40, 30, 160, 120}));
    node->enterLiveRoom();
    // Moved away from the origin first, so that the return to 40, 30 on resigning can be seen.
    node->setVideoFrame(QRectF(500, 400, 160, 120));
    runQueuedChanges();
    kit->takeCalls();

    node->onResignActive();
    EXPECT_FALSE(node->isActive());
    // Hiding is immediate, while showing again goes through the queue, which is why the queue is
    // run after onBecomeActive() but not before this check.
    EXPECT_TRUE(node->videoView()->isHidden()); // without waiting for the queue
    EXPECT_EQ(node->videoView()->geometry(), QRect(40, 30, 160, 120));
    node->onBecomeActive();
    runQueuedChanges();
    EXPECT_TRUE(node->isActive());
    EXPECT_FALSE(node->videoView()->isHidden());
    EXPECT_TRUE(kit->takeCalls().isEmpty()); // the own streams stay as they are
}
