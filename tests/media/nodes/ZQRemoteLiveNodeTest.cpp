// Another participant's node over a recording media session: the remote
// canvas, visibility by joined and video flags, the page's online records,
// down-grading, the room's activity, the recorded mutes and leaving.
#include "media/nodes/ZQRemoteLiveNode.h"
#include "NodeFixture.h"

#include <QJsonObject>
#include <QPointer>

namespace {
// These ids are also written out in the expected call strings, such as "muteRemoteStream(3,7,0)",
// and in the recorded "userid", so changing one here means changing those too.
constexpr quint64 Student = 7;
constexpr quint64 Teacher = 1;
} // namespace

class RemoteLiveNode : public NodeFixture {
protected:
    // A node that entered the room, its queued changes done and its calls taken.
    std::unique_ptr<ZQRemoteLiveNode> entered(quint64 uid, quint64 role = 2) {
        // The node has entered but not joined, so its view is still hidden. Tests that need it
        // visible call onJoined() themselves and then run the queue.
        auto node = make<ZQRemoteLiveNode>(user(uid, role));
        node->enterLiveRoom();
        runQueuedChanges();
        kit->takeCalls();
        return node;
    }
    static bool showsBackground(const ZQRemoteLiveNode& node) {
        // isHidden() tells a widget's own state and not that of its parents, so this can be true
        // while the whole view is hidden. The tests check the outer view separately.
        return !node.videoView()->bgImageView()->isHidden() &&
               node.videoView()->videoRenderView()->isHidden();
    }
};

TEST_F(RemoteLiveNode, EnteringSetsUpTheCanvasAndTheViewWaitsForTheJoin) {
    const auto node = make<ZQRemoteLiveNode>(user(Student));
    node->enterLiveRoom();
    EXPECT_EQ(kit->takeCalls(), QStringList{"setupRemoteCanvas(canvas,7)"});
    EXPECT_EQ(kit->remoteCanvases.value(Student), node->videoView()->videoCanvas());
    runQueuedChanges();
    EXPECT_TRUE(node->videoView()->isHidden());

    // Listed online by the page but not in the channel: still hidden.
    node->updateOnlineStatus(online(Student, true));
    runQueuedChanges();
    EXPECT_TRUE(node->isOnline());
    EXPECT_TRUE(node->videoView()->isHidden());

    node->onJoined();
    EXPECT_TRUE(node->isJoined());
    // The arguments are the stream (2 audio, 3 video), the user and 1 for muted. Joining first
    // applies the limit setting, which for an unlimited user unmutes the video and picks stream 1,
    // and then sends the audio and video mutes again. The video call therefore appears twice.
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(3,7,0)", "changeRemoteStreamOf(7,1)",
                                             "muteRemoteStream(2,7,0)", "muteRemoteStream(3,7,0)"}));
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden());
    EXPECT_FALSE(showsBackground(*node));

    node->onVideoMuted(true);
    runQueuedChanges();
    EXPECT_TRUE(node->videoView()->isHidden());
    node->onVideoMuted(false);
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden());
    node->onOffline();
    runQueuedChanges();
    EXPECT_FALSE(node->isJoined());
    EXPECT_TRUE(node->videoView()->isHidden());
    // Covers everything since the join: video reports and going offline change what is shown but
    // send nothing back to the session.
    EXPECT_TRUE(kit->takeCalls().isEmpty());
}

TEST_F(RemoteLiveNode, TheOnlineListsChangesAreRecorded) {
    const auto node = entered(Student);
    const struct {
        bool online;
        const char* recorded; // none: nothing
    } steps[] = {{false, nullptr},       {true, "SIGNAL_ONLINE"}, {true, nullptr},
                 {false, "SIGNAL_LOST"}, {false, nullptr},        {true, "SIGNAL_ONLINE"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "online " << step.online);
        // Cleared on each step, so the entries belong to this step alone. The node starts offline,
        // so the first "false" is no change; after that an entry appears when the state flips and
        // repeats stay silent.
        media.env.qos.clear();
        node->updateOnlineStatus(online(Student, step.online));
        EXPECT_EQ(node->isOnline(), step.online);
        const auto entries = media.env.qos.entries();
        if (!step.recorded) {
            EXPECT_TRUE(entries.isEmpty());
            continue;
        }
        // An ASSERT, because entries[0] below must exist.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].kind, RecordingQosSink::Entry::Classroom);
        EXPECT_EQ(entries[0].subEvent, QLatin1String(step.recorded));
        EXPECT_EQ(entries[0].params, (QJsonObject{{"extra", QJsonObject{{"userid", 7}}}}));
    }
}

TEST_F(RemoteLiveNode, DownGradingLimitsAJoinedStudentsVideoOrPicksTheStream) {
    const struct {
        const char* name;
        quint64 uid;
        quint64 role;
        const char* action;
        QStringList calls;
        bool background;
    } cases[] = {
        {"a student closed", Student, 2, "close", {"muteRemoteStream(3,7,1)"}, true},
        {"the teacher closed", Teacher, 1, "close", {"muteRemoteStream(3,1,0)"}, false},
        {"a student at speed", Student, 2, "speed", {"changeRemoteStreamOf(7,0)"}, false},
        {"a student opened", Student, 2, "open", {"changeRemoteStreamOf(7,1)"}, false},
        {"the teacher at speed", Teacher, 1, "speed", {"changeRemoteStreamOf(1,0)"}, false},
    };
    // "close" mutes a student's video and puts the background in its place, but the teacher's
    // video is explicitly left on, (3,1,0). "speed" picks stream 0 for both roles, and "open"
    // picks stream 1 for the student.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = entered(c.uid, c.role);
        // The join comes first because an unjoined student reacts differently to "close": its
        // video is not muted yet.
        node->onJoined();
        runQueuedChanges();
        kit->takeCalls();
        node->updateLimitStatus(downGrading(QLatin1String(c.action)));
        EXPECT_EQ(kit->takeCalls(), c.calls);
        runQueuedChanges();
        // A limited student's view stays visible; the background replaces the picture inside it.
        EXPECT_FALSE(node->videoView()->isHidden());
        EXPECT_EQ(showsBackground(*node), c.background);
    }
}

TEST_F(RemoteLiveNode, ALimitedStudentStaysLimitedThroughJoinAndLiftingTheLimitRestoresTheVideo) {
    const auto node = entered(Student);
    node->updateLimitStatus(downGrading("close"));
    // Not joined yet: nothing is muted, nothing shows.
    EXPECT_TRUE(kit->takeCalls().contains("muteRemoteStream(3,7,0)"));
    runQueuedChanges();
    EXPECT_TRUE(node->videoView()->isHidden());

    // With the limit in force the join mutes the video in both places where it is otherwise
    // unmuted, and picks no stream. If the second call ignored the limit, it would undo the first.
    node->onJoined();
    EXPECT_EQ(kit->takeCalls(),
              (QStringList{"muteRemoteStream(3,7,1)", "muteRemoteStream(2,7,0)", "muteRemoteStream(3,7,1)"}));
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden());
    EXPECT_TRUE(showsBackground(*node));

    // Lifting the limit unmutes the video before it picks stream 1, the same pair that begins an
    // unlimited join.
    node->updateLimitStatus(downGrading("open"));
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(3,7,0)", "changeRemoteStreamOf(7,1)"}));
    runQueuedChanges();
    EXPECT_FALSE(showsBackground(*node));
}

TEST_F(RemoteLiveNode, AUserJoiningAnInactiveRoomShowsButItsVideoStaysMutedUntilTheRoomIsActive) {
    const auto node = make<ZQRemoteLiveNode>(user(Student, 2, {40, 30, 160, 120}));
    node->enterLiveRoom();
    // Moved off the origin so that the reset done by onResignActive() shows in the geometry.
    node->setVideoFrame(QRectF(600, 500, 160, 120));
    runQueuedChanges();
    kit->takeCalls();

    node->onResignActive();
    EXPECT_TRUE(node->videoView()->isHidden());
    EXPECT_EQ(node->videoView()->geometry(), QRect(40, 30, 160, 120));
    EXPECT_EQ(kit->takeCalls(), QStringList{"muteRemoteStream(3,7,1)"});

    node->onJoined();
    const QStringList calls = kit->takeCalls();
    // The last video call decides what the session is left with, so it has to be a mute as well as
    // the first; the calls in between are not pinned down here.
    EXPECT_EQ(calls.first(), "muteRemoteStream(3,7,1)");
    EXPECT_EQ(calls.last(), "muteRemoteStream(3,7,1)");
    EXPECT_TRUE(node->isVideoMuteRecord());
    runQueuedChanges();
    // Visibility follows the join and not the room's activity, so the view shows although its
    // video is muted.
    EXPECT_FALSE(node->videoView()->isHidden());

    node->onBecomeActive();
    // Becoming active sends a single unmute. It does not repeat the choice of stream or the audio
    // mute that joining sends.
    EXPECT_EQ(kit->takeCalls(), QStringList{"muteRemoteStream(3,7,0)"});
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden());
}

TEST_F(RemoteLiveNode, StatusEntriesMuteTheUsersStreamsAndJoiningAppliesTheAudioMuteAgain) {
    const auto node = entered(Student);
    node->updateUserStatus(status(Student, true, false));
    // The microphone flag is false, so audio gets 1, and the camera flag is true, so video gets 0;
    // audio goes first.
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(2,7,1)", "muteRemoteStream(3,7,0)"}));
    EXPECT_TRUE(node->isAudioMuteRecord());
    // Switched off and on so that the last value is muted, then the calls are dropped. The mute
    // expected after the join can thus come from the node's record alone.
    node->muteAudio(false);
    node->muteAudio(true);
    kit->takeCalls();

    node->onJoined();
    EXPECT_TRUE(kit->takeCalls().contains("muteRemoteStream(2,7,1)"));
    runQueuedChanges();
    EXPECT_FALSE(node->videoView()->isHidden());

    node->updateUserStatus(status(Student, false, true));
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(2,7,0)", "muteRemoteStream(3,7,1)"}));
    runQueuedChanges();
    // With the user joined, the camera flag of a status entry hides the view as well as muting the
    // stream.
    EXPECT_TRUE(node->videoView()->isHidden());

    // The own device entries are not this node's business.
    node->updateCameraStatus(device(Student, "open"));
    node->updateMicrophoneStatus(device(Student, "open"));
    EXPECT_TRUE(kit->takeCalls().isEmpty());
}

TEST_F(RemoteLiveNode, LeavingDropsTheCanvasAndTheView) {
    auto node = entered(Student);
    QPointer<ZQVideoView> view = node->videoView();
    node->onJoined();
    kit->takeCalls();
    node->leaveLiveRoom();
    // The canvas is taken back from the session under the user's id, so the session is not left
    // with the canvas of a view that is going away.
    EXPECT_EQ(kit->takeCalls(), QStringList{"setupRemoteCanvas(none,7)"});
    EXPECT_TRUE(!view || view->isHidden());
    // The node dropped before its queued visibility change runs: nothing happens.
    node->onVideoMuted(false);
    node.reset();
    runQueuedChanges();
    EXPECT_FALSE(view);
}
