// The tile controllers' common part: the factory's choice of kind, the masks
// and their operations, the class state, cards, pens, volumes and the big
// mode, over real views in a window that notes what the tiles ask of it.
#include "TileTestKit.h"
#include "TileWindowKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/ZQMVolumeShowView.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/cards/ZQMAnimatedImageView.h"
#include "classroom-window/tiles/modes/ZQMSSVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTSVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTeacherVideoMode.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQProgressView.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using TileWindowKit::Tiles;
using TileWindowKit::Window;

// The ids carry no role of their own; each test pairs them with one through Tiles::user and picks
// the viewing side through viewAs. They must stay distinct, since on a student's machine an equal
// id means the viewer's own tile.
constexpr quint64 VideoModeTeacher = 9001;
constexpr quint64 VideoModeStudent = 4242;
constexpr quint64 VideoModeClassmate = 4343;

// Every test gets a fresh environment and tile kit, so recorded calls, the clock and the day's big
// mode records don't pass from one test to the next through these members.
class TileModes : public ::testing::Test {
protected:
    // Must stay declared before tiles: members are built in this order, tiles takes env in its
    // initializer, and destruction runs the other way round, so env outlives the kit.
    ZQTestEnvironment env;
    Tiles tiles{env};
};

// Checks the order of the factory's questions. A missing user decides first, on either machine. On
// the teacher's machine the role then decides, so teacher 9002 gets the same kind as the viewer's
// own tile. On a student's machine the own id is asked before the role: user 4242 with role 1 is
// still the viewer's own tile.
TEST_F(TileModes, TheFactoryPicksTheKindByViewerAndUser) {
    // The largest quint64 lies beyond the signed 64-bit range and has no exact double, so an id
    // comparison that narrowed on the way would be working with another value.
    constexpr quint64 Huge = std::numeric_limits<quint64>::max();
    const struct {
        const char* name;
        bool teacher;
        quint64 viewer;
        std::optional<ZQRoomUser> user;
        // In this table the flag changes the outcome for a classmate: false gives ZQMSSVideoMode,
        // true gives ZQMUSSVideoMode. The other rows mix both values to show that their kinds hold
        // with it set.
        bool biunique;
        const char* kind;
    } cases[] = {
        {"empty seat", true, VideoModeTeacher, std::nullopt, false, "ZQMBaseVideoMode"},
        {"empty seat, mock single", false, VideoModeStudent, std::nullopt, true, "ZQMBaseVideoMode"},
        {"teacher's own", true, VideoModeTeacher, Tiles::user(VideoModeTeacher, 1), false,
         "ZQMTeacherVideoMode"},
        {"any teacher on a teacher's machine", true, VideoModeTeacher, Tiles::user(9002, 1), true,
         "ZQMTeacherVideoMode"},
        {"student seen by the teacher", true, VideoModeTeacher, Tiles::user(VideoModeStudent, 2), true,
         "ZQMTSVideoMode"},
        {"role 3 seen by the teacher", true, VideoModeTeacher, Tiles::user(77, 3), false, "ZQMTSVideoMode"},
        {"own tile", false, VideoModeStudent, Tiles::user(VideoModeStudent, 2), true, "ZQMStudentVideoMode"},
        {"own id before the role", false, VideoModeStudent, Tiles::user(VideoModeStudent, 1), false,
         "ZQMStudentVideoMode"},
        {"teacher seen by a student", false, VideoModeStudent, Tiles::user(VideoModeTeacher, 1), true,
         "ZQMSTVideoMode"},
        {"classmate", false, VideoModeStudent, Tiles::user(VideoModeClassmate, 2), false, "ZQMSSVideoMode"},
        {"classmate, mock single", false, VideoModeStudent, Tiles::user(VideoModeClassmate, 2), true,
         "ZQMUSSVideoMode"},
        {"role 0 classmate", false, VideoModeStudent, Tiles::user(VideoModeClassmate, 0), false,
         "ZQMSSVideoMode"},
        {"own tile of the largest id", false, Huge, Tiles::user(Huge, 2), false, "ZQMStudentVideoMode"},
    };
    for (const auto& c : cases) {
        // The viewer has to be set before the tile is made, because the factory compares the user
        // with whoever is viewing at that moment.
        tiles.viewAs(c.viewer, c.teacher);
        const auto tile = tiles.make(c.user, 1, c.biunique);
        ASSERT_TRUE(tile) << c.name;
        // The meta object names the dynamic class, so a tile of a base kind can't pass for the
        // derived one. A new kind needs its own Q_OBJECT to be told apart here.
        EXPECT_STREQ(tile->metaObject()->className(), c.kind) << c.name;
    }
}

// Follows the three masks of a tile from creation through each operation. The state mask holds
// what is closed and drives the icons, while the command mask moves the opposite way: where an
// operation sets a bit in one, it clears a bit in the other.
TEST_F(TileModes, ANewTileIsAbsentWithMiceForbiddenAndOperationsChangeItsMasksTogether) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto fresh = [&] { return tiles.make(Tiles::user(VideoModeStudent, 2)); };
    const auto tile = fresh();
    EXPECT_EQ(tile->currentStatus(), 2u);
    EXPECT_EQ(tile->currentState(), 8u);
    EXPECT_EQ(tile->currentCmdState(), 46u);
    EXPECT_FALSE(tile->uiCenter().viewPlaceholder()->isHidden());
    // Asserted rather than expected, because first() on the next line may not be called on an
    // empty list. The one icon comes from the state mask 8.
    ASSERT_EQ(tile->uiCenter().viewState()->arrayViews().size(), 1);
    EXPECT_TRUE(TileTestKit::shows(tile->uiCenter().viewState()->arrayViews().first()->image(),
                                   QStringLiteral("mouse_sclose_normal")));

    // Each row starts from 2, 8 and 46. Operation 1 with true adds 4 to the status (6) and to the
    // state (12) and takes 2 from the command (44). Operation 2 with true adds 1 to the state (9)
    // and takes 4 from the command (42). Operations 4 and 5 with false clear state bit 8 and add 1
    // or 16 to the command (47, 62). Numbers outside 1 to 6 change nothing.
    const struct {
        qint64 operation;
        bool revert;
        // For operations 1 to 6 the answer equals the revert argument in these rows. For 0, 7 and
        // -1 it is false even where revert is true, so false alone doesn't tell a refused
        // operation from one that switched something off.
        bool answer;
        quint64 status, state, command;
    } cases[] = {{1, true, true, 6, 12, 44},  {1, false, false, 2, 8, 46}, {2, true, true, 2, 9, 42},
                 {3, true, true, 2, 40, 38},  {4, false, false, 2, 0, 47}, {5, false, false, 2, 0, 62},
                 {6, true, true, 2, 72, 14},  {0, true, false, 2, 8, 46},  {7, true, false, 2, 8, 46},
                 {-1, false, false, 2, 8, 46}};
    for (const auto& c : cases) {
        // A new tile for each row keeps the expected masks independent of the row order; on a
        // shared tile the bits of earlier operations would add up.
        const auto one = fresh();
        EXPECT_EQ(one->excuteOperation(c.operation, c.revert), c.answer) << c.operation;
        EXPECT_EQ(one->currentStatus(), c.status) << c.operation;
        EXPECT_EQ(one->currentState(), c.state) << c.operation;
        EXPECT_EQ(one->currentCmdState(), c.command) << c.operation;
    }
    // And back: operation 1 off, then on again.
    tile->excuteOperation(1, true);
    // With operation 1 applied, the card inside the video container is what shows. This is
    // separate from viewPlaceholder, which stands for the whole tile.
    EXPECT_FALSE(tile->uiCenter().viewStatus()->imgPlaceholder()->isHidden());
    tile->excuteOperation(1, false);
    EXPECT_EQ(std::tuple(tile->currentStatus(), tile->currentState(), tile->currentCmdState()),
              std::tuple(quint64(2), quint64(8), quint64(46)));
}

// Drives a tile by the two sources of change, the media engine (onVideoMuted, onJoined, onOffline)
// and the page (the update methods), and checks that masks, icons and views agree after each
// report. The engine's and the page's way of closing the camera must end in the same result.
TEST_F(TileModes, WhatTheEngineAndThePageReportChangesTheMasksAndTheViews) {
    tiles.viewAs(Teacher, true);
    using Tile = std::shared_ptr<ZQMBaseVideoMode>;
    const auto device = [](bool mute) {
        ZQJSBridgeDeviceStatus status;
        status.uid = Student;
        status.mute = mute;
        return status;
    };
    const auto online = [](bool on) {
        ZQJSBridgeOnlineUser status;
        status.uid = Student;
        status.online = on;
        return status;
    };
    const auto none = [](const Tile&) {};
    // Each case starts from a student who is online and in the media room,
    // camera and microphone on.
    const struct {
        const char* name;
        // Brings the tile into the state the report is meant to undo, such as a muted video before
        // it is shown again. Without it an "again" case would start where it is expected to end
        // and prove nothing.
        std::function<void(const Tile&)> before;
        std::function<void(const Tile&)> report;
        quint64 status, state, command;
        // Whether the video container, the card inside it and the tile's placeholder are shown.
        // Going offline in the engine hides the video and leaves the status at 0, whereas leaving
        // the room sets status bit 2 and shows the placeholder with the container still unhidden.
        bool video, card, placeholder;
        QStringList icons;
    } cases[] = {
        {"engine mutes the video",
         none,
         [](const Tile& t) { t->onVideoMuted(true); },
         4,
         12,
         44,
         true,
         true,
         false,
         {"camera_sclose_normal", "mouse_sclose_normal"}},
        {"engine shows the video again",
         [](const Tile& t) { t->onVideoMuted(true); },
         [](const Tile& t) { t->onVideoMuted(false); },
         0,
         8,
         46,
         true,
         false,
         false,
         {"mouse_sclose_normal"}},
        {"page closes the camera",
         none,
         [&](const Tile& t) { t->updateCameraStatus(device(true)); },
         4,
         12,
         44,
         true,
         true,
         false,
         {"camera_sclose_normal", "mouse_sclose_normal"}},
        {"page opens the camera",
         [&](const Tile& t) { t->updateCameraStatus(device(true)); },
         [&](const Tile& t) { t->updateCameraStatus(device(false)); },
         0,
         8,
         46,
         true,
         false,
         false,
         {"mouse_sclose_normal"}},
        {"page closes the microphone",
         none,
         [&](const Tile& t) { t->updateMicrophoneStatus(device(true)); },
         0,
         9,
         42,
         true,
         false,
         false,
         {"mic_sclose_normal", "mouse_sclose_normal"}},
        {"page opens the microphone",
         [&](const Tile& t) { t->updateMicrophoneStatus(device(true)); },
         [&](const Tile& t) { t->updateMicrophoneStatus(device(false)); },
         0,
         8,
         46,
         true,
         false,
         false,
         {"mouse_sclose_normal"}},
        {"joins",
         [](const Tile& t) { t->onOffline(); },
         [](const Tile& t) { t->onJoined(); },
         0,
         8,
         46,
         true,
         false,
         false,
         {"mouse_sclose_normal"}},
        {"goes offline",
         none,
         [](const Tile& t) { t->onOffline(); },
         0,
         8,
         46,
         false,
         false,
         true,
         {"mouse_sclose_normal"}},
        {"leaves the room",
         none,
         [](const Tile& t) { t->leaveLiveRoom(); },
         2,
         8,
         46,
         true,
         false,
         true,
         {"mouse_sclose_normal"}},
        {"page says offline",
         none,
         [&](const Tile& t) { t->updateOnlineStatus(online(false)); },
         2,
         8,
         46,
         true,
         false,
         true,
         {"mouse_sclose_normal"}},
    };
    for (const auto& c : cases) {
        const Tile tile = tiles.make(Tiles::user(Student, 2));
        // These two reports take the status from the 2 of a new tile to 0, the value the
        // microphone cases still expect afterwards. State 8 and command 46 are not touched by
        // them.
        tile->updateOnlineStatus(online(true));
        tile->onJoined();
        c.before(tile);
        c.report(tile);
        EXPECT_EQ(tile->currentStatus(), c.status) << c.name;
        EXPECT_EQ(tile->currentState(), c.state) << c.name;
        EXPECT_EQ(tile->currentCmdState(), c.command) << c.name;
        ZMKVideoUICenter& views = tile->uiCenter();
        // isHidden reads the widget's own flag, not whether its ancestors are on screen, so these
        // checks work although the test never shows the window.
        EXPECT_EQ(!views.viewStatus()->isHidden(), c.video) << c.name;
        EXPECT_EQ(!views.viewStatus()->imgPlaceholder()->isHidden(), c.card) << c.name;
        EXPECT_EQ(!views.viewPlaceholder()->isHidden(), c.placeholder) << c.name;
        const QList<ZQMImageView*> icons = views.viewState()->arrayViews();
        // A wrong count has to stop the test here, because the loop below indexes the expected
        // names by the position of the actual icons.
        ASSERT_EQ(icons.size(), c.icons.size()) << c.name;
        for (qsizetype i = 0; i < icons.size(); ++i)
            EXPECT_TRUE(TileTestKit::shows(icons.at(i)->image(), c.icons.at(i))) << c.name << " " << i;
    }
}

// Before class the icon row of a student's tile is drawn as if the mouse were forbidden, without
// writing that into the state mask. Merging the two would lose the student's real mouse setting.
TEST_F(TileModes, BeforeClassTheTeacherSeesAStudentsMouseForbiddenWhileTheMaskKeepsItsOwn) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto student = tiles.make(Tiles::user(VideoModeStudent, 2));
    // Allowing the mouse first clears state bit 8 and empties the icon row, so the icon found
    // after classBegin(false) can come from nothing but the class state.
    student->mouseStateChanged(false);
    ASSERT_FALSE(student->isMouseProhabit());
    EXPECT_TRUE(student->uiCenter().viewState()->arrayViews().isEmpty());
    student->classBegin(false);
    EXPECT_FALSE(student->isClassBegin());
    EXPECT_FALSE(student->uiCenter().isClassBegin());
    ASSERT_EQ(student->uiCenter().viewState()->arrayViews().size(), 1);
    EXPECT_FALSE(student->isMouseProhabit());
    EXPECT_EQ(student->currentState(), 0u);

    // Only a student's tile on the teacher's machine.
    const auto own = tiles.make(Tiles::user(VideoModeTeacher, 1, QStringLiteral("Tom"), 0));
    own->classBegin(false);
    EXPECT_EQ(own->currentState(), 8u);
    tiles.viewAs(VideoModeStudent, false);
    const auto classmate = tiles.make(Tiles::user(VideoModeClassmate, 2));
    classmate->mouseStateChanged(false);
    classmate->classBegin(false);
    EXPECT_TRUE(classmate->uiCenter().viewState()->arrayViews().isEmpty());
}

// Plays all card types on one tile, so every row also checks that the card before it is replaced.
// Type 0 comes right after card_time and must leave an empty URL, not the old picture.
TEST_F(TileModes, CardsPlayTheirAnimationAndEveryCardSetsTheStarTotal) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto tile = tiles.make(Tiles::user(VideoModeStudent, 2));
    const struct {
        qint64 type;
        const char* card; // none: no animation, the veil alone
    } cases[] = {{1, "card_help"},
                 {2, "card_positive"},
                 {3, "card_cooperate"},
                 {4, "card_creative"},
                 {5, "card_honor"},
                 {6, "card_leave"},
                 {7, "card_disturb_class"},
                 {9, "card_time"},
                 {0, nullptr},
                 {8, nullptr},
                 {99, nullptr},
                 {-3, nullptr}};
    // Raised before each call, so the rows send 11 to 22. A total that changes every time shows
    // that types without an animation update the counter as well.
    qint64 total = 10;
    for (const auto& c : cases) {
        tile->flipCardBy(c.type, ++total);
        ZQCardAnimation* animation = tile->uiCenter().viewAnimation();
        const QUrl expected =
            c.card ? QUrl(QStringLiteral("qrc:/tandeo/images/%1.apng").arg(QLatin1String(c.card))) : QUrl();
        EXPECT_EQ(animation->imgAnimation()->imageURL(), expected) << c.type;
        EXPECT_FALSE(animation->isHidden()) << c.type;
        if (c.card) {
            // A frame number of 0 or more shows that the picture was loaded and has a current
            // frame; a matching URL alone wouldn't prove that.
            EXPECT_GE(animation->imgAnimation()->currentFrame(), 0) << c.type;
        }
        // The star total is shown in two strips, the one inside the state view and the tile's own,
        // and both must follow. The cast is not checked at run time and relies on the state view's
        // strip being a ZQMUserInfoView.
        auto* strip = static_cast<ZQMUserInfoView*>(tile->uiCenter().viewState()->viewUser());
        EXPECT_EQ(strip->countLabel()->fullText(), QString::number(total)) << c.type;
        EXPECT_EQ(tile->uiCenter().viewUser()->countLabel()->fullText(), QString::number(total)) << c.type;
    }
}

// Indexes 0 to 6 each have a pen picture, and -1 gives the same picture as 6. Both strips of a
// tile must show the same pen.
TEST_F(TileModes, PensByIndex) {
    tiles.viewAs(VideoModeStudent, false);
    const char* names[] = {"brush_teacher", "brush_blue",   "brush_yellow", "brush_green",
                           "brush_purple",  "brush_orange", "brush_pink",   "brush_pink"};
    const qint64 indexes[] = {0, 1, 2, 3, 4, 5, 6, -1};
    // The bound must match the length of both arrays above, which are read in parallel.
    for (int i = 0; i < 8; ++i) {
        const auto tile = tiles.make(Tiles::user(VideoModeClassmate, 2, QStringLiteral("Ben"), indexes[i]));
        auto* strip = static_cast<ZQMUserInfoView*>(tile->uiCenter().viewState()->viewUser());
        EXPECT_TRUE(TileTestKit::shows(strip->viewColor()->image(), QLatin1String(names[i]))) << indexes[i];
        EXPECT_TRUE(
            TileTestKit::shows(tile->uiCenter().viewUser()->viewColor()->image(), QLatin1String(names[i])))
            << indexes[i];
    }
}

TEST_F(TileModes, VolumeLevelsAreTakenWithinTheMeterAndAClosedMicrophoneStaysRed) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto tile = tiles.make(Tiles::user(VideoModeStudent, 2));
    ZQMVolumeShowView* meter = tile->uiCenter().volumeShowView();
    // The level is the volume divided by 255 and held at 1: 51 gives 0.2, while 256 gives 1. The
    // largest quint64 turns negative when narrowed to a signed type and would then read as
    // silence, so that row requires the limit to hold over the full unsigned range.
    const struct {
        quint64 volume;
        double level;
    } cases[] = {{0, 0}, {51, 0.2}, {255, 1}, {256, 1}, {std::numeric_limits<quint64>::max(), 1}};
    for (const auto& c : cases) {
        tile->updateVolume(c.volume);
        EXPECT_NEAR(meter->viewProgress()->progress(), c.level, 1e-6) << c.volume;
    }
    // Goes past updateVolume, whose argument is unsigned, to reach the lower limit: a negative
    // volume reads as 0.
    tile->uiCenter().refreshVolumeWithVolume(-40);
    EXPECT_EQ(meter->viewProgress()->progress(), 0);

    // Microphone closed: red, the level hidden, whatever reports follow.
    tile->excuteOperation(2, true);
    for (const quint64 volume : {0ull, 128ull, 255ull}) {
        tile->updateVolume(volume);
        EXPECT_EQ(meter->barColor(), QColor(Qt::red)) << volume;
        EXPECT_TRUE(meter->viewProgress()->isHidden()) << volume;
    }
    tile->excuteOperation(2, false);
    EXPECT_FALSE(meter->viewProgress()->isHidden());
    // Opening the microphone starts the meter at 0.1. The reports of 255 that came while it was
    // closed are not caught up on, otherwise this would read 1.
    EXPECT_NEAR(meter->viewProgress()->progress(), 0.1, 1e-6);
}

// Big mode starts with a double click and is written into a record for the day. A tile made later
// reads that record when its user is reported online, not when it is made.
TEST_F(TileModes, ADoubleClickPutsTheTileAcrossTheRegionAtFourToThreeAndTheDayRemembersIt) {
    tiles.viewAs(VideoModeTeacher, true);
    // The big frame keeps the region's corner and width and takes three quarters of the width as
    // its height: 800 gives 600 and 640 gives 480. The region's own height plays no part, so the
    // frame may reach below it.
    const struct {
        QRectF region;
        QRectF big;
    } cases[] = {{QRectF(10, 20, 800, 600), QRectF(10, 20, 800, 600)},
                 {QRectF(10, 20, 800, 300), QRectF(10, 20, 800, 600)},
                 {QRectF(200, 440, 640, 200), QRectF(200, 440, 640, 480)}};
    for (const auto& c : cases) {
        // The window is shared by all the rows, so its notes are cleared to let the check below
        // demand exactly one call.
        tiles.window.calls.clear();
        tiles.window.region = c.region;
        // The tile gets no online report, so the record left by the row before doesn't apply and
        // the double click starts from the slot each time.
        const auto tile = tiles.make(Tiles::user(VideoModeStudent, 2), 2);
        tile->doubleClickToRefreshLayout();
        EXPECT_TRUE(tile->isBigVideoMode());
        EXPECT_TRUE(tile->uiCenter().isBigMode());
        EXPECT_EQ(tile->videoFrame(), c.big);
        EXPECT_TRUE(tile->isOnStage());
        EXPECT_EQ(tiles.window.named("contentViewAtIndex"),
                  QStringList{QStringLiteral("contentViewAtIndex(2,%1,%2)")
                                  .arg(VideoModeStudent)
                                  .arg(RecordingVideoMode::describe(c.big))});
    }
    // The day's record brings big mode back when the student comes back.
    const auto again = tiles.make(Tiles::user(VideoModeStudent, 2), 2);
    EXPECT_FALSE(again->isBigVideoMode());
    ZQJSBridgeOnlineUser online;
    online.uid = VideoModeStudent;
    online.online = true;
    again->updateOnlineStatus(online);
    EXPECT_TRUE(again->isBigVideoMode());
    EXPECT_TRUE(again->uiCenter().isBigMode());
    // Back to the slot: the record says no more.
    again->resetVideoFrame();
    const auto third = tiles.make(Tiles::user(VideoModeStudent, 2), 2);
    third->updateOnlineStatus(online);
    EXPECT_FALSE(third->isBigVideoMode());
    // A record of yesterday is gone.
    third->resetToBigMode();
    // One second more than a day, so the date has changed whatever time of day the test clock
    // stood at.
    tiles.now = tiles.now.addSecs(86401);
    const auto tomorrow = tiles.make(Tiles::user(VideoModeStudent, 2), 2);
    tomorrow->updateOnlineStatus(online);
    EXPECT_FALSE(tomorrow->isBigVideoMode());
}

// The records of all users must survive when several live tiles write in turn. A tile that wrote
// back the set it had read earlier would wipe out what another tile stored in between.
TEST_F(TileModes, ATilesBigModeRecordOutlivesTheWritesOfTheOtherTiles) {
    tiles.viewAs(Teacher, true);
    const auto online = [](quint64 uid) {
        ZQJSBridgeOnlineUser status;
        status.uid = uid;
        status.online = true;
        return status;
    };
    const auto own = tiles.make(Tiles::user(Teacher, 1, QStringLiteral("Tom"), 0), 0);
    const auto amy = tiles.make(Tiles::user(Student, 2), 1);
    // Both have read the day's records when their users came online.
    own->updateOnlineStatus(online(Teacher));
    amy->updateOnlineStatus(online(Student));
    own->doubleClickToRefreshLayout();
    // The order matters: the student's tile writes last, after reading the records when the
    // teacher's had not yet been stored. That is the write which could drop the teacher's record.
    amy->resetVideoFrame();

    // Back in the class: the teacher's new tile is big again, the student's is not.
    const auto ownAgain = tiles.make(Tiles::user(Teacher, 1, QStringLiteral("Tom"), 0), 0);
    ownAgain->updateOnlineStatus(online(Teacher));
    EXPECT_TRUE(ownAgain->isBigVideoMode());
    const auto amyAgain = tiles.make(Tiles::user(Student, 2), 1);
    amyAgain->updateOnlineStatus(online(Student));
    EXPECT_FALSE(amyAgain->isBigVideoMode());
}

// A tile has a slot frame, which follows the index, and a current frame, which may have been
// moved. An index change touches the slot frame, and retrieveFrame or resetVideoFrameBySignal then
// brings the tile to the new slot.
TEST_F(TileModes, AnIndexChangeMovesTheSlotViewsButLeavesAMovedTileWhereItIs) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto tile = tiles.make(Tiles::user(VideoModeStudent, 2), 1);
    const QRectF moved(500, 300, 200, 150);
    tile->setVideoFrameBySignal(moved);
    // Passing the index the tile already has must leave its slot frame as it was.
    tile->adjustFIndex(1);
    EXPECT_EQ(tile->uiCenter().originFrame(), Window::slot(1));
    tile->adjustFIndex(3);
    EXPECT_EQ(tile->index(), 3u);
    EXPECT_EQ(tile->uiCenter().originFrame(), Window::slot(3));
    EXPECT_EQ(tile->videoFrame(), moved);
    tile->retrieveFrame();
    EXPECT_EQ(tile->videoFrame(), Window::slot(3));
    tile->setVideoFrameBySignal(moved);
    tile->resetVideoFrameBySignal();
    EXPECT_EQ(tile->videoFrame(), Window::slot(3));
}

// A seat without a user has no node, so each call that concerns one has to end early, without
// reaching the media kit or changing the online flags.
TEST_F(TileModes, AnEmptySeatShowsThePictureAloneAndIgnoresWhatConcernsAUser) {
    tiles.viewAs(VideoModeTeacher, true);
    const auto seat = tiles.make(std::nullopt, 5);
    EXPECT_EQ(seat->node(), nullptr);
    EXPECT_FALSE(seat->uiCenter().viewPlaceholder()->isHidden());
    EXPECT_TRUE(seat->uiCenter().viewPlaceholder()->labTitle()->isHidden());
    EXPECT_TRUE(seat->uiCenter().viewStatus()->isHidden());
    // The meter object exists for an empty seat too, but without a parent it is not part of the
    // window.
    EXPECT_EQ(seat->uiCenter().volumeShowViewNone()->parentWidget(), nullptr);
    seat->enterLiveRoom();
    seat->onJoined();
    seat->muteAudio(true);
    EXPECT_FALSE(seat->isSignalOnline());
    EXPECT_FALSE(seat->isLiveKitOnline());
    EXPECT_EQ(seat->changeVideoCategory(1), 0);
    EXPECT_TRUE(tiles.kit->calls.filter(QStringLiteral("mute")).isEmpty());
    // Its container answers no: no command overlay opens over it.
    EXPECT_FALSE(seat->uiCenter().shouldResponds());
}

TEST_F(TileModes, ATileThatGoesTakesItsViewsWithIt) {
    tiles.viewAs(VideoModeTeacher, true);
    auto tile = tiles.make(Tiles::user(VideoModeStudent, 2), 1);
    const int before = tiles.window.parent.children().size();
    EXPECT_GE(before, 8);
    // QPointer turns null by itself when the widget is destroyed, which lets the test ask about
    // the container after its tile is gone.
    QPointer<ZQMVideoContainer> container = tile->uiCenter().viewStatus();
    tile.reset();
    // The views are released by deferred deletion, which normally waits for an event loop to come
    // round. No loop runs here, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(container.isNull());
    EXPECT_EQ(tiles.window.parent.children().size(), 1); // the courseware

    // The roster changes in the middle of a drag of a big tile: the rest of
    // the drag meets a container whose tile is gone.
    auto dragged = tiles.make(Tiles::user(VideoModeStudent, 2), 1);
    dragged->updateOnlineStatus([] {
        ZQJSBridgeOnlineUser entry;
        entry.uid = VideoModeStudent;
        entry.online = true;
        return entry;
    }());
    dragged->onJoined();
    // The drag is to be of a big tile, so the user is online and joined and the tile enlarged
    // before the first press.
    dragged->doubleClickToRefreshLayout();
    tiles.window.parent.show();
    QPointer<ZQMVideoContainer> moving = dragged->uiCenter().viewStatus();
    TileTestKit::sendMouse(moving, QEvent::MouseButtonPress, QPointF(40, 40));
    TileTestKit::sendMouse(moving, QEvent::MouseMove, QPointF(80, 60));
    dragged.reset();
    // The container lives on until the deferred deletion runs, so mouse events can still reach it
    // after its tile has been destroyed. The remaining move and release must get through without
    // using the tile.
    ASSERT_FALSE(moving.isNull());
    TileTestKit::sendMouse(moving, QEvent::MouseMove, QPointF(120, 80));
    TileTestKit::sendMouse(moving, QEvent::MouseButtonRelease, QPointF(120, 80));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(moving.isNull());
}

} // namespace
