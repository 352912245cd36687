// The four businesses wired as the classroom window wires them.
#include "FakeClassroomWindow.h"
#include "LiveBusinessFixture.h"
#include "TestSupport.h"
#include "classroom/room/ZQJSEnterNativeRoomEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"

namespace {

// Named arrays, because a string literal cannot be a template argument and CategoryWarnings takes
// the category as one.
const char LiveCategory[] = "tandeo.classroom.live";
const char RoomCategory[] = "tandeo.room";

// Here the window creates the live business, so the fixture's own business stays null. Its tile()
// helper would dereference that null pointer; these tests go through live() or tiles.tileOf()
// instead.
class ClassroomBusinesses : public LiveBusinessFixture {
protected:
    std::unique_ptr<FakeClassroomWindow> makeWindow(quint64 seats, bool disguise) {
        // The window receives functions that build the services, not the services themselves. They
        // capture the test, so the window must be gone before the test object is; each test holds
        // it in a local variable.
        FakeClassroomWindow::Services wiring{[this] { return services(); },
                                             [this] {
                                                 return ZQRoomBusinessServices{
                                                     room.classroom, env.user, env.qos, env.notifications,
                                                     env.route, env.preClassTest, [] { return QString(); },
                                                     // No collection outlives the test.
                                                     room.roomInfoTimers};
                                             },
                                             room.chooseEp,
                                             env.qos,
                                             {},
                                             env.sender};
        auto window = std::make_unique<FakeClassroomWindow>(center, std::move(wiring), "room-5", "token",
                                                            seats, disguise);
        // Done here so that each test starts with the businesses already reachable through the
        // window.
        window->setUp();
        return window;
    }
};

TEST_F(ClassroomBusinesses, RoomInformationReachesTheLiveBusinessCompletedByTheWindow) {
    auto classroom = makeWindow(6, false);
    // A roster change before the first room is not handed on.
    classroom->roomInfo().handleZQAddStudentEvent(event<ZQAddStudentEvent>(QJsonObject{{"uid", 5}}));
    EXPECT_TRUE(classroom->changed.isEmpty());

    // The page says 2 seats while the window was made with 6. The window's number must win before
    // the room information reaches the live business.
    QJsonObject page = json(R"({"roomid":"chan-5","userid":1,"role":1,"isAutoClass":1,"sTotalCount":2,
                               "teacher":{"id":1},"students":[{"id":2}],
                               "videoLine":{"appid":"app-1","sdkType":"AGORA"}})")
                           .toObject();
    classroom->roomInfo().handleZQJSEnterNativeRoomEvent(event<ZQJSEnterNativeRoomEvent>(page));
    ASSERT_EQ(classroom->entered.size(), 1);
    EXPECT_EQ(classroom->entered.first().sTotalCount, 6u);
    // Six seats after two users: empty seats 2 to 6.
    EXPECT_EQ(classroom->live().nullNodes().size(), 5);
    EXPECT_TRUE(classroom->live().liveNode(2));

    // The same event that was dropped above now passes, because a room has been entered: one
    // change is recorded and user 5 gets a tile.
    classroom->roomInfo().handleZQAddStudentEvent(event<ZQAddStudentEvent>(QJsonObject{{"uid", 5}}));
    ASSERT_EQ(classroom->changed.size(), 1);
    EXPECT_TRUE(classroom->live().liveNode(5));
}

TEST_F(ClassroomBusinesses, EntryAnswersWithTheOffsetsOfTheLastLayoutPassAndExitEndsTheMedia) {
    auto classroom = makeWindow(4, false);
    classroom->roomInfo().handleZQJSEnterNativeRoomEvent(event<ZQJSEnterNativeRoomEvent>(
        json(R"({"roomid":"chan-5","userid":1,"role":1,"teacher":{"id":1},"students":[{"id":2}]})")));
    // The pass comes before the page enters the room, since the answer reports the offsets of the
    // latest pass: 64 from the top and 10 from the left.
    classroom->layoutPass(QRectF(0, 0, 900, 500), 64, 10);
    EXPECT_EQ(classroom->live().activeRegion(), QRectF(0, 0, 900, 500));

    classroom->room().handleZQJSEnterRoomEvent(
        event<ZQJSEnterRoomEvent>(QJsonObject{{"channel", "chan-5"}, {"uid", 1}}));
    // Fatal on purpose, because last() must not be called on an empty list.
    ASSERT_FALSE(center->named("enterRoomSuccess").isEmpty());
    const QJsonObject success = center->named("enterRoomSuccess").last()->params.toObject();
    EXPECT_EQ(success.value("board_top").toInteger(), 64);
    EXPECT_EQ(success.value("board_left").toInteger(), 10);

    // The kit and the tile are fetched before exit(). Afterwards the live business is gone and
    // could no longer lead to them, yet their logs are what proves the teardown.
    RecordingNativeLiveKit* kit = kits.last();
    const auto student = tiles.tileOf(2);
    classroom->exit();
    EXPECT_TRUE(kit->calls.contains("destroyLiveKit()"));
    EXPECT_TRUE(student->called("leaveLiveRoom()"));
    EXPECT_FALSE(classroom->hasLive());
    // The room business goes with the window's exit, and says so.
    EXPECT_TRUE(center->names().contains("exitRoom"));
}

// Participants without a usable id get no tile: the roster's are skipped with
// one warning, and a roster change that names one changes nothing, so a
// teacher without an id cannot take the teacher's tile away.
TEST_F(ClassroomBusinesses, ParticipantsWithoutAUsableIdGetNoTile) {
    auto classroom = makeWindow(4, false);
    // Sorted so that the comparison does not depend on the order in which the map yields its keys.
    // The order is textual, which equals the numeric one for these single-digit ids.
    const auto tileKeys = [&] {
        QStringList keys = classroom->live().liveNodes().keys();
        keys.sort();
        return keys;
    };
    {
        // The inner block ends this collector before the roster changes below, so it counts only
        // the warnings of the entry.
        TestSupport::CategoryWarnings<LiveCategory> warnings;
        classroom->roomInfo().handleZQJSEnterNativeRoomEvent(
            event<ZQJSEnterNativeRoomEvent>(json(R"({"roomid":"chan-5","userid":1,"role":1,"teacher":{"id":1},
                     "students":[{"id":2},{"id":-5},{"id":"abc"},{"username":"nobody"},{"id":0},{"id":3}]})")));
        // Four of the six students are dropped: a negative id, a text, a missing id and a zero.
        // The one after them still gets its tile, so a bad entry does not end the loop.
        EXPECT_EQ(tileKeys(), QStringList({"1", "2", "3"}));
        EXPECT_EQ(warnings.lines().size(), 1) << warnings.text();
    }
    // The tiles follow one another without a gap for the skipped.
    EXPECT_EQ(tiles.tileOf(3)->index, 2);
    // The list sent to the page leaves out the skipped participants too, and nobody in it is
    // online yet.
    EXPECT_EQ(center->named("clientOnlineUsers").last()->params.toObject(),
              (QJsonObject{{"1", false}, {"2", false}, {"3", false}}));

    // Change events carry the id as "uid", whereas the roster above uses "id". teacherEvent
    // selects the handler.
    const struct {
        const char* name;
        bool teacherEvent;
        QJsonObject user;
    } changes[] = {
        {"teacherWithoutUid", true, {{"role", 1}}},
        {"teacherWithNegativeUid", true, {{"uid", -5}, {"role", 1}}},
        {"teacherWithTextUid", true, {{"uid", "abc"}, {"role", 1}}},
        {"teacherWithUidZero", true, {{"uid", 0}, {"role", 1}}},
        {"studentWithoutUid", false, {{"role", 2}}},
        {"studentWithNegativeUid", false, {{"uid", -7}, {"role", 2}}},
    };
    // The cases share one classroom, so each must leave it exactly as it was or the next one fails
    // as well.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Roster changes are refused under the room category, not the live one. A new collector
        // for each case makes the expected count 1 every time.
        TestSupport::CategoryWarnings<RoomCategory> warnings;
        if (c.teacherEvent)
            classroom->roomInfo().handleZQChangeTeacherEvent(event<ZQChangeTeacherEvent>(c.user));
        else
            classroom->roomInfo().handleZQAddStudentEvent(event<ZQAddStudentEvent>(c.user));
        EXPECT_EQ(tileKeys(), QStringList({"1", "2", "3"}));
        // A tile under key 1 could also be a replacement. That the tile was never told to leave,
        // and that the stored teacher is still 1, rules out a swap.
        EXPECT_FALSE(tiles.tileOf(1)->called("leaveLiveRoom()"));
        EXPECT_EQ(room.classroom.teacherId(), 1u);
        EXPECT_EQ(warnings.lines().size(), 1) << warnings.text();
    }
}

} // namespace
