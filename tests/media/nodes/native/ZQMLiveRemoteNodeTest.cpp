// Another participant's node in the native classroom over a recording media
// session: the remote canvas, the video categories, down-grading, the room's
// activity, the recorded mutes applied again on joining, and the page's
// online records.
#include "media/nodes/native/ZQMLiveRemoteNode.h"
#include "NativeNodeFixture.h"

#include <QJsonObject>

class MLiveRemoteNode : public NativeNodeFixture {
protected:
    // A node of a user who entered and joined, its calls taken.
    std::unique_ptr<ZQMLiveRemoteNode> joined(quint64 uid, quint64 role = 2) {
        // The node is put through the calls in the order a room makes them: the canvas on entry,
        // then the join.
        auto node = make<ZQMLiveRemoteNode>(uid, role);
        node->enterLiveRoomWithCavas(&canvas);
        node->onJoined();
        // Entering and joining record calls of their own; dropping them lets a test compare whole
        // lists with just what its own step caused.
        kit->takeCalls();
        return node;
    }
};

TEST_F(MLiveRemoteNode, EnteringSetsUpTheCanvasAndJoiningAsksTheStreamAndTheRecordedMutes) {
    const auto node = make<ZQMLiveRemoteNode>(Student);
    EXPECT_FALSE(node->isJoined());
    EXPECT_FALSE(node->isLimited());
    EXPECT_FALSE(node->isFluent());
    node->enterLiveRoomWithCavas(&canvas);
    EXPECT_EQ(kit->takeCalls(), QStringList{"setupRemoteCanvas(canvas,7)"});
    EXPECT_EQ(kit->remoteCanvases.value(Student), &canvas);
    // Having a canvas is not enough: the picture stays hidden until the user has joined.
    EXPECT_TRUE(node->shouldHideVideo());

    // The status arrives before the join. It goes to the engine at once and is also remembered,
    // which the join below relies on.
    node->updateUserStatus(status(Student, true, false));
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(2,7,1)", "muteRemoteStream(3,7,0)"}));
    node->onJoined();
    EXPECT_TRUE(node->isJoined());
    // Two steps show up here. The first pair opens the video and asks for stream 1, the clear one;
    // the second pair repeats the recorded mutes, microphone off as (2,7,1) and camera on as
    // (3,7,0). The numbers are stream kind, uid and muted.
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(3,7,0)", "changeRemoteStreamOf(7,1)",
                                             "muteRemoteStream(2,7,1)", "muteRemoteStream(3,7,0)"}));
    EXPECT_FALSE(node->shouldHideVideo());

    node->onVideoMuted(true);
    EXPECT_TRUE(node->shouldHideVideo());
    node->onVideoMuted(false);
    // The mute was lifted one line earlier, so the hidden picture below can only come from going
    // offline.
    node->onOffline();
    EXPECT_TRUE(node->shouldHideVideo());
    // The own device entries and leaving are not this node's business.
    node->updateCameraStatus(device(Student, "close"));
    node->updateMicrophoneStatus(device(Student, "close"));
    node->leaveLiveRoom();
    // Nothing was taken since the join, so this also proves that the reported mutes and going
    // offline sent no call.
    EXPECT_TRUE(kit->takeCalls().isEmpty());
}

TEST_F(MLiveRemoteNode, VideoCategoriesPickTheStreamOrCloseTheVideo) {
    // Category 0 asks for stream 1 and category 2 for stream 0; both then set the video mute
    // again. Any other value closes the video and asks for no stream. For the teacher the mute
    // call is missing in both rows, so "minimal" there only sets the limited flag.
    const struct {
        const char* name;
        quint64 uid;
        quint64 role;
        bool active;
        qint64 category;
        QStringList calls;
        bool limited;
        bool fluent;
    } cases[] = {
        {"clear",
         Student,
         2,
         true,
         0,
         {"changeRemoteStreamOf(7,1)", "muteRemoteStream(3,7,0)"},
         false,
         false},
        {"fluent",
         Student,
         2,
         true,
         2,
         {"changeRemoteStreamOf(7,0)", "muteRemoteStream(3,7,0)"},
         false,
         true},
        {"minimal", Student, 2, true, 1, {"muteRemoteStream(3,7,1)"}, true, false},
        {"any other value", Student, 2, true, 5, {"muteRemoteStream(3,7,1)"}, true, false},
        {"clear in an inactive room",
         Student,
         2,
         false,
         0,
         {"changeRemoteStreamOf(7,1)", "muteRemoteStream(3,7,1)"},
         false,
         false},
        {"the teacher minimal", Teacher, 1, true, 1, {}, true, false},
        {"the teacher fluent", Teacher, 1, true, 2, {"changeRemoteStreamOf(1,0)"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, because the limited and fluent flags would otherwise carry over
        // into the next one.
        const auto node = joined(c.uid, c.role);
        if (!c.active) {
            // Going inactive mutes the student's video by itself; that call is dropped so that
            // only the category change is compared.
            node->onResignActive();
            kit->takeCalls();
        }
        EXPECT_EQ(node->changeVideoCategory(c.category), 0);
        EXPECT_EQ(kit->takeCalls(), c.calls);
        EXPECT_EQ(node->isLimited(), c.limited);
        EXPECT_EQ(node->isFluent(), c.fluent);
        // Only the limit hides the picture. The student in the inactive room has the stream muted,
        // yet the node does not ask for hiding.
        EXPECT_EQ(node->shouldHideVideo(), c.limited);
    }
}

TEST_F(MLiveRemoteNode, DownGradingReEvaluatesTheMuteOnlyWhenTheLimitChanges) {
    const auto node = joined(Student);
    // "speed" changes the stream but not the limit, which was off and stays off, so no mute call
    // is expected.
    node->updateLimitStatus(downGrading("speed"));
    EXPECT_EQ(kit->takeCalls(), QStringList{"changeRemoteStreamOf(7,0)"});
    EXPECT_TRUE(node->isFluent());
    node->updateLimitStatus(downGrading("close"));
    // The limit goes from off to on, and closing needs no stream request, so the mute stands
    // alone.
    EXPECT_EQ(kit->takeCalls(), QStringList{"muteRemoteStream(3,7,1)"});
    EXPECT_TRUE(node->isLimited());
    // The same action again finds the limit already on; a repeated page event must not repeat the
    // engine call.
    node->updateLimitStatus(downGrading("close"));
    EXPECT_TRUE(kit->takeCalls().isEmpty());
    node->updateLimitStatus(downGrading("open"));
    // The mute is lifted before the stream is asked for, the reverse of the order in
    // changeVideoCategory(); the comparison is of ordered lists, so swapping the calls fails here.
    EXPECT_EQ(kit->takeCalls(), (QStringList{"muteRemoteStream(3,7,0)", "changeRemoteStreamOf(7,1)"}));

    // Limited before the join: the join mutes the video and asks no stream.
    const auto early = make<ZQMLiveRemoteNode>(Student);
    early->changeVideoCategory(1);
    kit->takeCalls();
    early->onJoined();
    // The first mute comes from the limit, the other two from the recorded state. The recorded
    // video mute must be 1 as well, or replaying it would open the video that the limit had just
    // closed.
    EXPECT_EQ(kit->takeCalls(),
              (QStringList{"muteRemoteStream(3,7,1)", "muteRemoteStream(2,7,0)", "muteRemoteStream(3,7,1)"}));
}

TEST_F(MLiveRemoteNode, AnInactiveRoomMutesAStudentsVideoButNeverTheTeachers) {
    const auto student = joined(Student);
    student->onResignActive();
    EXPECT_FALSE(student->isActive());
    EXPECT_EQ(kit->takeCalls(), QStringList{"muteRemoteStream(3,7,1)"});
    // The mute caused by inactivity is recorded too, so a later replay of the recorded mutes would
    // keep it.
    EXPECT_TRUE(student->isVideoMuteRecord());
    student->onBecomeActive();
    EXPECT_EQ(kit->takeCalls(), QStringList{"muteRemoteStream(3,7,0)"});

    const auto teacher = joined(Teacher, 1);
    teacher->onResignActive();
    EXPECT_TRUE(kit->takeCalls().isEmpty());
    // Asking for a new evaluation directly must also succeed without a call while the teacher's
    // node is inactive.
    EXPECT_EQ(teacher->changeVideoStateIfNeed(), 0);
    EXPECT_TRUE(kit->takeCalls().isEmpty());
}

TEST_F(MLiveRemoteNode, TheOnlineListsChangesAreRecorded) {
    const auto node = joined(Student);
    // Only changes are recorded, and a new node counts as offline. The first false therefore
    // writes nothing, the first true writes SIGNAL_ONLINE, its repeat writes nothing, and the next
    // false writes SIGNAL_LOST.
    const struct {
        bool online;
        const char* recorded; // none: nothing
    } steps[] = {{false, nullptr},       {true, "SIGNAL_ONLINE"}, {true, nullptr},
                 {false, "SIGNAL_LOST"}, {false, nullptr},        {true, "SIGNAL_ONLINE"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "online " << step.online);
        // Cleared before each step so that the entries read below belong to this step alone.
        media.env.qos.clear();
        node->updateOnlineStatus(online(Student, step.online));
        EXPECT_EQ(node->isOnline(), step.online);
        const auto entries = media.env.qos.entries();
        if (!step.recorded) {
            EXPECT_TRUE(entries.isEmpty());
            continue;
        }
        // An assertion rather than an expectation, because the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].kind, RecordingQosSink::Entry::Classroom);
        EXPECT_EQ(entries[0].subEvent, QLatin1String(step.recorded));
        EXPECT_EQ(entries[0].params, (QJsonObject{{"extra", QJsonObject{{"userid", 7}}}}));
    }
    // Codes without a plain classroom record write nothing.
    media.env.qos.clear();
    // Called directly with a code outside the two online ones, to show that the lookup leaves the
    // sink untouched instead of writing an empty entry.
    node->qosRecordByCategory(ZQQosRecorder::DeviceOnEnterRoom, Student);
    EXPECT_TRUE(media.env.qos.entries().isEmpty());
}
