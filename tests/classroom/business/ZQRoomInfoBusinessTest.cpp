/*
 * Room information reaches the business by two ways, page events and a fetch over HTTP, and these
 * tests check how the two meet. The first room goes to the callback given to reqRoomInfo, and
 * later rosters go to the change callback. The first fixture feeds decoded events without calling
 * run(), so no request is made. The second uses the local platform to check the fetch tool's move
 * from one host to the next, where its hosts come from, and a fetch started by run().
 */
#include "classroom/business/ZQRoomInfoBusiness.h"
#include "PageEventKit.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "classroom/room/ZQJSEnterNativeRoomEvent.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"

#include <QJsonDocument>

namespace {

// The own user is 2 and the teacher 1, so tests vary only the students. These are passed in as
// bare objects and may leave out the role.
QJsonObject room(QJsonArray students) {
    return {{"roomid", "chan-5"},
            {"userid", 2},
            {"role", 2},
            {"teacher", QJsonObject{{"id", 1}, {"role", 1}}},
            {"students", students}};
}

// The roster's order is kept, so comparing the lists also checks where a new student was put.
QList<quint64> studentIds(const ZQRoomInfo& info) {
    QList<quint64> ids;
    for (const ZQRoomUser& student : info.students())
        ids << student.userid;
    return ids;
}

class RoomInfoBusiness : public ::testing::Test {
protected:
    // Both callbacks are registered before any event, and each records into its own list, so a
    // room delivered to the wrong one shows up.
    RoomInfoBusiness() {
        business.reqRoomInfo([this](const ZQRoomInfo& info) { first << info; });
        business.setRoomUserChanged([this](const ZQRoomInfo& info) { changes << info; });
    }

    ZQRequestManager sender;
    ZQRoomInfoBusiness business{nullptr, "room-5", "token", {}, sender};
    QList<ZQRoomInfo> first;
    QList<ZQRoomInfo> changes;
};

TEST_F(RoomInfoBusiness, FirstRoomEntersLaterOnesChangeTheRoster) {
    // An array and a plain string are no room objects. They have to be ignored without using up
    // the first delivery, which the valid room below still gets.
    business.handleZQJSEnterNativeRoomEvent(
        PageEventKit::decoded<ZQJSEnterNativeRoomEvent>(QJsonArray{1, 2}));
    business.handleZQJSEnterNativeRoomEvent(
        PageEventKit::decoded<ZQJSEnterNativeRoomEvent>(QJsonValue("room")));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_FALSE(business.roomInfo());

    business.handleZQJSEnterNativeRoomEvent(
        PageEventKit::decoded<ZQJSEnterNativeRoomEvent>(room({QJsonObject{{"id", 2}}})));
    business.handleZQJSEnterNativeRoomEvent(PageEventKit::decoded<ZQJSEnterNativeRoomEvent>(
        room({QJsonObject{{"id", 2}}, QJsonObject{{"id", 3}}})));
    // Two valid rooms give one entry in each list: the one with student 2 enters, and the one with
    // 2 and 3 counts as a change.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(studentIds(first.first()), QList<quint64>({2}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(studentIds(changes.first()), QList<quint64>({2, 3}));
}

TEST_F(RoomInfoBusiness, RosterChangesWaitForTheFirstRoom) {
    // Without a room there is no roster to edit, so both events are dropped and not kept for
    // later. The count of 3 further down confirms it, as replayed events would make it 5.
    business.handleZQAddStudentEvent(PageEventKit::decoded<ZQAddStudentEvent>(QJsonObject{{"uid", 3}}));
    business.handleZQChangeTeacherEvent(
        PageEventKit::decoded<ZQChangeTeacherEvent>(QJsonObject{{"uid", 9}, {"role", 1}}));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(business.roomInfo());

    business.handleZQJSEnterNativeRoomEvent(
        PageEventKit::decoded<ZQJSEnterNativeRoomEvent>(room({QJsonObject{{"id", 2}}})));
    // A student already there changes nothing but still notifies.
    business.handleZQAddStudentEvent(PageEventKit::decoded<ZQAddStudentEvent>(QJsonObject{{"uid", 2}}));
    business.handleZQAddStudentEvent(PageEventKit::decoded<ZQAddStudentEvent>(QJsonObject{{"uid", 3}}));
    business.handleZQChangeTeacherEvent(
        PageEventKit::decoded<ZQChangeTeacherEvent>(QJsonObject{{"uid", 9}, {"role", 1}}));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(studentIds(changes.at(0)), QList<quint64>({2}));
    EXPECT_EQ(studentIds(changes.at(1)), QList<quint64>({2, 3}));
    // The teacher is optional in the room information, so it is asserted before it is
    // dereferenced.
    ASSERT_TRUE(changes.at(2).teacher());
    EXPECT_EQ(changes.at(2).teacher()->userid, 9u);
}

class RoomInfoTool : public PlatformRequestsTest {};

TEST_F(RoomInfoTool, FallsBackToTheAlternativeHostOnceAndThenHasNoneLeft) {
    const QString local = QStringLiteral("127.0.0.1:%1").arg(platform.port());
    struct Case {
        const char* name;
        QStringList hosts;
        bool delivered;
    };
    // Port 1 on the local machine stands for a host that refuses. A refused primary moves on to
    // the platform, an answering primary leaves the second host unasked, and two refusals end in
    // an error.
    for (const Case& c : {Case{"primary refuses", {"127.0.0.1:1", local}, true},
                          Case{"primary answers", {local, "127.0.0.1:1"}, true},
                          Case{"both refuse", {"127.0.0.1:1", "127.0.0.1:1"}, false}}) {
        SCOPED_TRACE(c.name);
        ZQMRoomInfoTool tool("room-5", "room-token", c.hosts, manager);
        int calls = 0;
        std::optional<ZQRoomInfo> info;
        std::optional<ZQRequestError> error;
        // The callback writes to locals of this loop turn by reference, so the turn mustn't end
        // while a request could still complete.
        tool.reqRoomInfoWithFinish(
            [&](const std::optional<ZQRoomInfo>& roomInfo, const std::optional<ZQRequestError>& failure) {
                ++calls;
                info = roomInfo;
                error = failure;
            });
        ASSERT_TRUE(TestSupport::waitFor([&] { return calls > 0; }));
        // Every host asked has answered or failed: no completion is left to come.
        ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(manager) == 0; }));
        // A refused primary isn't reported by itself: the caller hears once, with the final
        // outcome.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(bool(info), c.delivered);
        EXPECT_EQ(!error, c.delivered) << describe(error);
        if (info) {
            EXPECT_EQ(info->title, "Lesson");
        }
        // A success on the primary leaves the alternative for one more fetch.
        EXPECT_EQ(tool.domainIndex(), QString(c.name) == "primary answers" ? 1 : 2);
    }

    // With a single host the first fetch uses up the list. The second has nowhere to go and fails
    // with BadUrl.
    ZQMRoomInfoTool spent("room-5", "room-token", {local}, manager);
    int calls = 0;
    spent.reqRoomInfoWithFinish([&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return calls == 1; }));
    std::optional<ZQRequestError> none;
    spent.reqRoomInfoWithFinish([&](const auto& roomInfo, const std::optional<ZQRequestError>& failure) {
        EXPECT_FALSE(roomInfo);
        none = failure;
    });
    // There is no wait before this line, so the failure has to be reported within the call itself.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->code, ZQRequestError::BadUrl);
}

TEST_F(RoomInfoTool, HostsComeFromTheSettings) {
    const QString local = QStringLiteral("127.0.0.1:%1").arg(platform.port());
    EXPECT_EQ(ZQMRoomInfoTool::configuredHosts(), QStringList({local, local}));
    // Each override lasts until the end of the test, so the later one is applied on top of this
    // one and the dead primary stays in force.
    TestSupport::ScopedSettings deadPrimary({{"hosts/roomInfo", "127.0.0.1:1"}});
    EXPECT_EQ(ZQMRoomInfoTool::configuredHosts(), QStringList({"127.0.0.1:1", local}));
    TestSupport::ScopedSettings noAlternative({{"hosts/roomInfoAlternative", ""}});
    EXPECT_EQ(ZQMRoomInfoTool::configuredHosts(), QStringList({"127.0.0.1:1"}));
}

TEST_F(RoomInfoTool, NativeFetchIsTakenOnlyWithoutARoom) {
    ZQRoomInfoBusiness business(nullptr, "room-5", "room-token",
                                {"127.0.0.1:1", QStringLiteral("127.0.0.1:%1").arg(platform.port())},
                                manager);
    QList<ZQRoomInfo> first;
    business.reqRoomInfo([&](const ZQRoomInfo& info) { first << info; });
    // The fetch starts here, after the callback is registered. Its primary host refuses, so the
    // room can only come from the platform on the second one.
    business.run();
    ASSERT_TRUE(TestSupport::waitFor([&] { return !first.isEmpty(); }));
    // No page event was handled, so 4242 is the user in the platform's answer, and the fetched
    // room became the first one.
    EXPECT_EQ(first.first().userid(), 4242u);
}

} // namespace
