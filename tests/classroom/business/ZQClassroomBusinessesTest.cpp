// The four businesses wired as the classroom window wires them.
#include "FakeClassroomWindow.h"
#include "LiveBusinessFixture.h"
#include "TestSupport.h"
#include "classroom/room/ZQJSEnterNativeRoomEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"

namespace {

class ClassroomBusinesses : public LiveBusinessFixture {
protected:
    std::unique_ptr<FakeClassroomWindow> makeWindow(quint64 seats, bool disguise) {
        FakeClassroomWindow::Services wiring{[this] { return services(); },
                                             [this] {
                                                 return ZQRoomBusinessServices{
                                                     room.classroom, env.user, env.qos, env.notifications,
                                                     env.route, env.preClassTest, [] { return QString(); },
                                                     // No collection outlives the test.
                                                     [](ZQRoomInfoCollecter&, const QString&, const QString&,
                                                        ZQRoomInfoCollecter::Complete) {}};
                                             },
                                             room.chooseEp,
                                             env.qos,
                                             {},
                                             env.sender};
        wiring.roomOptions.collectDelayMs = 30;
        auto window = std::make_unique<FakeClassroomWindow>(center, std::move(wiring), "room-5", "token",
                                                            seats, disguise);
        window->setUp();
        return window;
    }
};

TEST_F(ClassroomBusinesses, RoomInformationReachesTheLiveBusinessCompletedByTheWindow) {
    auto classroom = makeWindow(6, false);
    // A roster change before the first room is not handed on.
    classroom->roomInfo().handleZQAddStudentEvent(event<ZQAddStudentEvent>(QJsonObject{{"uid", 5}}));
    EXPECT_TRUE(classroom->changed.isEmpty());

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

    classroom->roomInfo().handleZQAddStudentEvent(event<ZQAddStudentEvent>(QJsonObject{{"uid", 5}}));
    ASSERT_EQ(classroom->changed.size(), 1);
    EXPECT_TRUE(classroom->live().liveNode(5));
}

TEST_F(ClassroomBusinesses, EntryAnswersWithTheOffsetsOfTheLastLayoutPassAndExitEndsTheMedia) {
    auto classroom = makeWindow(4, false);
    classroom->roomInfo().handleZQJSEnterNativeRoomEvent(event<ZQJSEnterNativeRoomEvent>(
        json(R"({"roomid":"chan-5","userid":1,"role":1,"teacher":{"id":1},"students":[{"id":2}]})")));
    classroom->layoutPass(QRectF(0, 0, 900, 500), 64, 10);
    EXPECT_EQ(classroom->live().activeRegion(), QRectF(0, 0, 900, 500));

    classroom->room().handleZQJSEnterRoomEvent(
        event<ZQJSEnterRoomEvent>(QJsonObject{{"channel", "chan-5"}, {"uid", 1}}));
    ASSERT_FALSE(center->named("enterRoomSuccess").isEmpty());
    const QJsonObject success = center->named("enterRoomSuccess").last()->params.toObject();
    EXPECT_EQ(success.value("board_top").toInteger(), 64);
    EXPECT_EQ(success.value("board_left").toInteger(), 10);

    RecordingNativeLiveKit* kit = kits.last();
    const auto student = tiles.tileOf(2);
    classroom->exit();
    EXPECT_TRUE(kit->calls.contains("destroyLiveKit()"));
    EXPECT_TRUE(student->called("leaveLiveRoom()"));
    EXPECT_FALSE(classroom->hasLive());
    // The room business goes once its collection has run, and says so.
    EXPECT_TRUE(TestSupport::waitFor([&] { return center->names().contains("exitRoom"); }));
}

} // namespace
