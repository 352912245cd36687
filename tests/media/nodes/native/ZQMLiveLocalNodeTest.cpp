// The own user's node in the native classroom over a recording media session:
// joined from creation, the preview and the join on the tile's canvas, the
// display kept awake only after an accepted join, the local mutes and leaving.
#include "media/nodes/native/ZQMLiveLocalNode.h"
#include "NativeNodeFixture.h"

using MLiveLocalNode = NativeNodeFixture;

TEST_F(MLiveLocalNode, IsJoinedFromCreationAndEnteringPreviewsJoinsAndKeepsTheDisplayAwake) {
    const auto node = make<ZQMLiveLocalNode>(Myself);
    EXPECT_TRUE(node->isJoined());
    EXPECT_FALSE(node->isOnline());
    EXPECT_TRUE(node->isActive());
    // Creating the node must not touch the engine. takeCalls() also empties the record, so each
    // later check sees only the calls made since the previous one.
    EXPECT_TRUE(kit->takeCalls().isEmpty());

    node->enterLiveRoomWithCavas(&canvas);
    EXPECT_EQ(kit->takeCalls(), (QStringList{"setupLocalPreview(canvas)", "joinLiveChannel(4242)"}));
    EXPECT_EQ(kit->previewCanvas, &canvas);
    EXPECT_EQ(displaySleep.reasons, QStringList{"Tandeo in class"});
    // The first id the fake gives out is 100; the same number must later appear as held and then
    // as released.
    EXPECT_EQ(node->ioAssertionID(), 100u);

    // A second entry keeps the one assertion.
    node->enterLiveRoomWithCavas(&canvas);
    // A second assertion would show up as another entry in this list, and one of the two would
    // then outlive the single release below.
    EXPECT_EQ(displaySleep.held, QList<quint32>{100});

    node->leaveLiveRoom();
    // The calls of the second entry were not taken, so the list may hold more than the leave and
    // only its end is compared.
    EXPECT_EQ(kit->takeCalls().last(), "leaveLiveChannel()");
    EXPECT_EQ(displaySleep.released, QList<quint32>{100});
    // Besides releasing, the node must forget the id, so that it no longer names an assertion it
    // has given back.
    EXPECT_EQ(node->ioAssertionID(), ZQDisplaySleepAssertion::NoAssertion);
}

TEST_F(MLiveLocalNode, ARefusedJoinTakesNoAssertionAndAnAssertionHeldGoesWithTheNode) {
    // Set before the entry, since the node decides on the assertion from the result of the join.
    kit->joinResult = -2;
    auto refused = make<ZQMLiveLocalNode>(Myself);
    refused->enterLiveRoomWithCavas(&canvas);
    EXPECT_TRUE(displaySleep.reasons.isEmpty());

    kit->joinResult = 0;
    auto accepted = make<ZQMLiveLocalNode>(Myself);
    accepted->enterLiveRoomWithCavas(&canvas);
    // The refused node is still alive at this point; the count of one shows that it holds nothing.
    EXPECT_EQ(displaySleep.held.size(), 1);
    // Destroyed without leaveLiveRoom(), so the release has to come from the node's destructor.
    accepted.reset();
    EXPECT_TRUE(displaySleep.held.isEmpty());
}

TEST_F(MLiveLocalNode, EntriesAndMutesGoToTheLocalStreams) {
    // One node goes through all the rows, so their order matters: "mute audio" expects a muted
    // video only because "mute video" ran just before it.
    const auto node = make<ZQMLiveLocalNode>(Myself);
    // In the calls the first number is the stream, 2 for audio and 3 for video, and the second is
    // 1 for muted. The page reports devices as on, so the value is inverted: camera false with
    // microphone true becomes (2,0) and (3,1).
    const struct {
        const char* name;
        std::function<void(ZQMLiveLocalNode&)> step;
        QStringList calls;
        bool videoMuted;
    } steps[] = {
        {"status camera off",
         [](auto& n) { n.updateUserStatus(status(Myself, false, true)); },
         {"muteLocalStream(2,0)", "muteLocalStream(3,1)"},
         true},
        {"status camera on",
         [](auto& n) { n.updateUserStatus(status(Myself, true, false)); },
         {"muteLocalStream(2,1)", "muteLocalStream(3,0)"},
         false},
        {"camera closed",
         [](auto& n) { n.updateCameraStatus(device(Myself, "close")); },
         {"muteLocalStream(3,1)"},
         true},
        {"camera opened",
         [](auto& n) { n.updateCameraStatus(device(Myself, "open")); },
         {"muteLocalStream(3,0)"},
         false},
        {"microphone closed",
         [](auto& n) { n.updateMicrophoneStatus(device(Myself, "close")); },
         {"muteLocalStream(2,1)"},
         false},
        {"mute video", [](auto& n) { n.muteVideo(true); }, {"muteLocalStream(3,1)"}, true},
        {"mute audio", [](auto& n) { n.muteAudio(false); }, {"muteLocalStream(2,0)"}, true},
        {"video reported on", [](auto& n) { n.onVideoMuted(false); }, {}, false},
        {"down-grading", [](auto& n) { n.updateLimitStatus(downGrading("close")); }, {}, false},
        {"minimal quality", [](auto& n) { EXPECT_EQ(n.changeVideoCategory(1), 0); }, {}, false},
        {"inactive", [](auto& n) { n.onResignActive(); }, {}, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step(*node);
        // Rows with an empty list matter too: a mute reported by the engine, down-grading, a
        // category change and inactivity must not send anything for the own streams.
        EXPECT_EQ(kit->takeCalls(), s.calls);
        EXPECT_EQ(node->isVideoMuted(), s.videoMuted);
        // For the own user only the mute hides the picture, so both getters must agree after each
        // step.
        EXPECT_EQ(node->shouldHideVideo(), s.videoMuted);
    }
    // The last row made the node inactive, which changed this flag but left the video unmuted.
    EXPECT_FALSE(node->isActive());
}
