// A student's machine: the own tile, the teacher's tile and the classmates'
// tiles, the hearing record of silenced classmates, the device limit, and a
// mock-single class's classmates received only on stage.
#include "TileWindowKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMVolumeShowView.h"
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "classroom-window/tiles/modes/ZQMSSVideoMode.h"
#include "classroom-window/tiles/modes/ZQMSTVideoMode.h"
#include "classroom-window/tiles/modes/ZQMStudentVideoMode.h"
#include "classroom-window/tiles/modes/ZQMUSSVideoMode.h"
#include "classroom/records/ZQMSSStateRecord.h"
#include "media/nodes/native/ZQMLiveRemoteNode.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <gtest/gtest.h>

namespace {

using TileWindowKit::Tiles;

constexpr quint64 Teacher = 9001;
constexpr quint64 Student = 4242;
constexpr quint64 Classmate = 4343;

// Role 2 matches the student role that the tiles in these tests are made with. The online flag
// alone decides whether the tile treats the user as present.
ZQJSBridgeOnlineUser onlineEntry(quint64 uid, bool online) {
    ZQJSBridgeOnlineUser entry;
    entry.uid = uid;
    entry.role = 2;
    entry.online = online;
    return entry;
}

// The constructor body runs after the members are built, so viewAs acts on a ready kit. It sets
// the viewing user to the student and not a teacher before a test makes its first tile.
class StudentSide : public ::testing::Test {
protected:
    StudentSide() { tiles.viewAs(Student, false); }

    // Makes Ben's tile at index 2. Both kinds come back as ZQMSSVideoMode; with mockSingle set the
    // object behind it is a ZQMUSSVideoMode, which the mock-single test gets at with a cast.
    std::shared_ptr<ZQMSSVideoMode> classmate(bool mockSingle = false) {
        return tiles.make<ZQMSSVideoMode>(Tiles::user(Classmate, 2, QStringLiteral("Ben")), 2, mockSingle);
    }
    // Reads the record through a fresh ZQMSSStateRecord over the same user defaults, so it sees
    // what was stored and not what a tile holds in memory. The clock is the kit's movable
    // tiles.now, so a test can age the entry.
    bool recordedMute() {
        ZQMSSStateRecord record(
            env.userDefaults, [] { return Student; }, [this] { return tiles.now; });
        return record.zq_ssrecordMuteWithClassId(QStringLiteral("room-9"), Classmate);
    }
    // Takes the recorded media calls, so the next use sees new ones alone. The filter matches the
    // text anywhere in a call, and calls that don't match are dropped as well: asking for one kind
    // loses the others recorded so far.
    QStringList adapterCalls(const QString& start) { return tiles.kit->takeCalls().filter(start); }

    // Must stay declared before tiles, which is constructed from it; members are initialised in
    // declaration order and destroyed in reverse.
    ZQTestEnvironment env;
    Tiles tiles{env};
};

TEST_F(StudentSide, TheOwnTileIsPresentAtOnceAndFollowsThePagesSwitchesOfTheLocalMedia) {
    const auto own = tiles.make<ZQMStudentVideoMode>(Tiles::user(Student, 2, QStringLiteral("Amy")), 1);
    ZMKVideoUICenter& views = own->uiCenter();
    EXPECT_FALSE(views.viewStatus()->isHidden());
    EXPECT_TRUE(views.viewPlaceholder()->isHidden());
    EXPECT_EQ(views.viewCommand(), nullptr);
    EXPECT_EQ(views.viewStatus()->delegateTap(), nullptr);
    // Making the tile may already have produced media calls; they are dropped so that the list
    // below holds just what the three switches cause.
    tiles.kit->calls.clear();
    own->cameraStateChanged(true);
    own->micophoneStateChanged(true);
    own->mouseStateChanged(false);
    // Stream type 3 is the camera and 2 the microphone, and the last 1 means muted. The exact
    // comparison also shows that the mouse switch makes no media call.
    EXPECT_EQ(tiles.kit->takeCalls(), (QStringList{"muteLocalStream(3,1)", "muteLocalStream(2,1)"}));
    // Bit 1 is the silenced microphone and bit 4 the closed camera. Bit 8, the forbidden mouse,
    // must be absent because the page has just allowed it.
    EXPECT_EQ(own->currentState(), quint64(1 | 4));
    // 46 is 32 + 8 + 4 + 2. Taking out 2 and 4 leaves 40, and adding 1 gives 41.
    EXPECT_EQ(own->currentCmdState(), quint64(46 & ~(2 | 4)) | 1);

    // The teacher's tile shows the teacher's states and has no mouse.
    const auto teacher = tiles.make<ZQMSTVideoMode>(Tiles::user(Teacher, 1, QStringLiteral("Tom"), 0), 0);
    EXPECT_EQ(teacher->uiCenter().viewCommand(), nullptr);
    EXPECT_EQ(teacher->uiCenter().viewStatus()->delegateTap(), nullptr);
    teacher->mouseStateChanged(false);
    teacher->cameraStateChanged(true);
    teacher->micophoneStateChanged(true);
    // Bit 8 stays set although mouseStateChanged(false) was called: this tile ignores the mouse
    // switch. The sum is 13, against 5 for the own tile after the same three switches.
    EXPECT_EQ(teacher->currentState(), quint64(8 | 4 | 1));
    EXPECT_TRUE(tiles.kit->takeCalls().filter("mute").isEmpty());
}

TEST_F(StudentSide, SilencingAClassmateIsAskedRecordedAndLocalOnly) {
    const auto ben = classmate();
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    tiles.kit->calls.clear();

    // Any code of the overlay is its microphone button. Cancelled: nothing changes.
    ben->commandExcutedWith(3);
    // The recorded text holds the question and then its buttons split by a bar. The button order
    // matters, since lastTap answers by index: 0 confirms and 1 cancels.
    EXPECT_EQ(tiles.window.named("showConfirm"),
              QStringList{QStringLiteral("showConfirm(关闭后将听不到Ben的的声音，确定关闭吗？,关闭|取消)")});
    tiles.window.lastTap(1);
    EXPECT_FALSE(ben->isAudioMuted());
    EXPECT_FALSE(recordedMute());

    ben->commandExcutedWith(9);
    tiles.window.lastTap(0);
    EXPECT_TRUE(recordedMute());
    // One call for stream type 2 mutes the sound on this machine; the classmate's video stream is
    // not touched.
    EXPECT_EQ(adapterCalls("muteRemoteStream"),
              QStringList{QStringLiteral("muteRemoteStream(2,%1,1)").arg(Classmate)});
    // Bit 1 of the state is set and bit 4 of the command state is cleared. The two masks number
    // the microphone differently, so they can't be exchanged.
    EXPECT_EQ(ben->currentState() & 1, 1u);
    EXPECT_EQ(ben->currentCmdState() & 4, 0u);
    // Nothing may go to the page: silencing a classmate is this student's own choice and must not
    // change what others hear.
    EXPECT_TRUE(tiles.window.events.isEmpty());

    // Offline, then back: silenced again from the record.
    ben->updateOnlineStatus(onlineEntry(Classmate, false));
    ben->excuteOperation(2, false);
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    EXPECT_TRUE(ben->isAudioMuted());
    // Coming back online may cause other audio calls first, so the last one is checked. It has to
    // be the mute, or the classmate would be heard despite the icon.
    EXPECT_EQ(adapterCalls("muteRemoteStream(2").last(),
              QStringLiteral("muteRemoteStream(2,%1,1)").arg(Classmate));
    // So is the tile of a later window of the same class.
    const auto later = classmate();
    // A new tile has no choice of its own yet. The stored mute is applied when the classmate is
    // reported online, so this call has to come before the check.
    later->updateOnlineStatus(onlineEntry(Classmate, true));
    EXPECT_TRUE(later->isAudioMuted());

    // Hearing again needs no question.
    tiles.window.calls.clear();
    // The same code works as a toggle: from the silenced state it restores the sound at once and
    // also updates the record, so a later tile won't silence the classmate again.
    ben->commandExcutedWith(9);
    EXPECT_TRUE(tiles.window.named("showConfirm").isEmpty());
    EXPECT_FALSE(ben->isAudioMuted());
    EXPECT_FALSE(recordedMute());

    // Two days on the record is gone.
    ben->commandExcutedWith(9);
    tiles.window.lastTap(0);
    // 48 * 3600 + 1 is 172801 seconds, one second past two days. A new tile is needed for the
    // check, because ben still carries the mute in its own state.
    tiles.now = tiles.now.addSecs(48 * 3600 + 1);
    const auto days = classmate();
    days->updateOnlineStatus(onlineEntry(Classmate, true));
    EXPECT_FALSE(days->isAudioMuted());
}

TEST_F(StudentSide, ThePagesMicrophoneCommandsReachAClassmateOnlyOnStage) {
    const auto ben = classmate();
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    tiles.kit->calls.clear();
    // The tile is in its slot here, where the student's own choice rules, so the page's command
    // changes neither the state nor the stream.
    ben->micophoneStateChanged(true);
    EXPECT_FALSE(ben->isAudioMuted());
    EXPECT_TRUE(adapterCalls("muteRemoteStream").isEmpty());
    // A frame set by the page's signal puts the tile on stage. The same command that was ignored
    // above now mutes the stream.
    ben->setVideoFrameBySignal(QRectF(600, 300, 300, 225));
    ben->micophoneStateChanged(true);
    EXPECT_TRUE(ben->isAudioMuted());
    EXPECT_EQ(adapterCalls("muteRemoteStream"),
              QStringList{QStringLiteral("muteRemoteStream(2,%1,1)").arg(Classmate)});
    // Back in the slot by the page: the student's own choice (none) again.
    ben->resetVideoFrameBySignal();
    EXPECT_FALSE(ben->isAudioMuted());
    // The page's device event changes the icon only.
    tiles.kit->calls.clear();
    ZQJSBridgeDeviceStatus microphone;
    microphone.uid = Classmate;
    microphone.mute = true;
    // isAudioMuted follows the displayed state here, not the stream: it turns true while no mute
    // call is made. Don't take it as proof that the sound is off.
    ben->updateMicrophoneStatus(microphone);
    EXPECT_TRUE(ben->isAudioMuted());
    EXPECT_TRUE(adapterCalls("muteRemoteStream").isEmpty());
}

TEST_F(StudentSide, AnAbsentClassmateTakesNoClicks) {
    const auto ben = classmate();
    // No online entry has arrived yet, so a new tile counts its classmate as absent. The tile and
    // its container must give the same answer.
    EXPECT_FALSE(ben->shouldResponds());
    EXPECT_FALSE(ben->uiCenter().shouldResponds());
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    EXPECT_TRUE(ben->uiCenter().shouldResponds());
}

TEST_F(StudentSide, TheDeviceLimitCardFollowsTheLimitAndTheMinimalQuality) {
    const auto ben = classmate();
    const auto teacher = tiles.make<ZQMSTVideoMode>(Tiles::user(Teacher, 1, QStringLiteral("Tom"), 0), 0);
    const struct {
        qint64 category;
        // Category 1 is the one that sets the limit. The cases run in order on the same tiles:
        // repeating 1 or 0 must not toggle the result, going from 2 back to 1 must set it again,
        // and the unknown 7 counts as no limit.
        bool limited;
    } cases[] = {{1, true}, {1, true}, {2, false}, {1, true}, {0, false}, {0, false}, {7, false}};
    for (const auto& c : cases) {
        ben->changeVideoCategory(c.category);
        teacher->changeVideoCategory(c.category);
        EXPECT_EQ(bool(ben->currentStatus() & 1), c.limited) << c.category;
        // The card's image must be visible exactly while bit 1 of the status is set.
        EXPECT_EQ(ben->uiCenter().viewStatus()->imgPlaceholder()->isHidden(), !c.limited) << c.category;
        // The teacher's tile gets the same categories but never takes the limit bit.
        EXPECT_EQ(teacher->currentStatus() & 1, 0u) << c.category;
    }
    auto limit = std::make_shared<ZQJSEquipmentLimitEvent>();
    limit->isLimit = true;
    // The event sets and clears the same status bit as the category, so either path can bring the
    // card up.
    ben->updateLimitStatus(limit);
    EXPECT_EQ(ben->currentStatus() & 1, 1u);
    limit->isLimit = false;
    ben->updateLimitStatus(limit);
    EXPECT_EQ(ben->currentStatus() & 1, 0u);
    // A null event is accepted and leaves the cleared limit as it is.
    ben->updateLimitStatus(nullptr);
    EXPECT_EQ(ben->currentStatus() & 1, 0u);
}

TEST_F(StudentSide, AMockSingleClassmateIsReceivedOnlyOnStage) {
    // The cast proves that the factory picked the mock-single type. The assertion stops the test
    // here, since the lines below use the pointer.
    const auto ben = std::dynamic_pointer_cast<ZQMUSSVideoMode>(classmate(true));
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->uiCenter().delegateTap(), nullptr);
    EXPECT_FALSE(ben->uiCenter().shouldResponds());
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    tiles.kit->calls.clear();
    ben->onJoined();
    const QString uid = QString::number(Classmate);
    // Both lists are compared in order: video, type 3, comes before audio, type 2. The last number
    // is 1 to stop a stream and 0 to receive it.
    const QStringList stopped{"muteRemoteStream(3," + uid + ",1)", "muteRemoteStream(2," + uid + ",1)"};
    const QStringList received{"muteRemoteStream(3," + uid + ",0)", "muteRemoteStream(2," + uid + ",0)"};
    // The node asks for the classmate's streams as it joins; the tile stops them last.
    const QStringList joined = adapterCalls("muteRemoteStream");
    // Joining first produces calls that ask for the streams, so the two final ones count. Were the
    // order reversed, the classmate would be received while in the slot.
    EXPECT_EQ(joined.mid(joined.size() - 2), stopped);
    EXPECT_TRUE(ben->uiCenter().viewStatus()->isHidden());
    EXPECT_TRUE(ben->remoteNode()->isVideoMuted());

    // On stage by the page: received, the container back with its live volume bar.
    ben->setVideoFrameBySignal(QRectF(600, 300, 300, 225));
    EXPECT_EQ(adapterCalls("muteRemoteStream"), received);
    EXPECT_FALSE(ben->uiCenter().viewStatus()->isHidden());
    EXPECT_EQ(ben->uiCenter().volumeShowView()->parentWidget(), ben->uiCenter().viewStatus());
    EXPECT_FALSE(ben->remoteNode()->isVideoMuted());
    // Its camera state counts only there.
    ben->cameraStateChanged(true);
    EXPECT_EQ(ben->currentState() & 4, 4u);
    // Back to the slot by the page: stopped.
    ben->resetVideoFrameBySignal();
    // The first two calls must be the stops; calls that come after them are left out of the
    // comparison.
    EXPECT_EQ(adapterCalls("muteRemoteStream").mid(0, 2), stopped);
    EXPECT_TRUE(ben->uiCenter().viewStatus()->isHidden());
    ben->cameraStateChanged(false);
    // The camera was closed on stage and set bit 4. In the slot the opening is ignored, so the bit
    // stays.
    EXPECT_EQ(ben->currentState() & 4, 4u);

    // Away once the class has begun: stopped, on stage or not.
    ben->updateOnlineStatus(onlineEntry(Classmate, false));
    tiles.kit->calls.clear();
    ben->setVideoFrameBySignal(QRectF(600, 300, 300, 225));
    EXPECT_EQ(adapterCalls("muteRemoteStream"), stopped);
    // Before class an away classmate on stage is received.
    ben->classBegin(false);
    // This goes through setVideoFrame and not the page's signal, and the streams are received all
    // the same, because classBegin(false) lifted the rule for absent classmates.
    ben->setVideoFrame(QRectF(600, 300, 300, 225));
    EXPECT_EQ(adapterCalls("muteRemoteStream"), received);

    // No reward sound for a classmate's card; a hearing record is not applied.
    ben->celebrateForStar(true);
    EXPECT_TRUE(adapterCalls("playEffect").isEmpty());
    // Writes a mute straight into the store under the class and classmate used by recordedMute. An
    // ordinary classmate's tile would apply it on the next online entry; this one must stay
    // audible.
    ZQMSSStateRecord(
        env.userDefaults, [] { return Student; }, [this] { return tiles.now; })
        .zq_recordSSStatusWith(QStringLiteral("room-9"), Classmate, true);
    ben->updateOnlineStatus(onlineEntry(Classmate, true));
    EXPECT_FALSE(ben->isAudioMuted());
}

TEST_F(StudentSide, TheOwnCardsSoundThroughTheSession) {
    const auto own = tiles.make<ZQMStudentVideoMode>(Tiles::user(Student, 2, QStringLiteral("Amy")), 1);
    tiles.kit->calls.clear();
    own->celebrateForStar(true);
    own->celebrateForStar(false);
    // True picks the positive sound and false the passive one, each played once and in the order
    // asked.
    EXPECT_EQ(tiles.kit->takeCalls(), (QStringList{"playEffect(0,:/tandeo/sounds/positive.mp3,0,0)",
                                                   "playEffect(0,:/tandeo/sounds/passive.mp3,0,0)"}));
    // The kit just records the path as text, so a missing file would go unnoticed above. Paths
    // that begin with a colon are Qt resources, which have to be built into the program.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/tandeo/sounds/positive.mp3")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/tandeo/sounds/passive.mp3")));
}

} // namespace
