/*
 * Page events are decoded from JSON and handed straight to a room business's handlers, without a
 * browser, and the effects are read from recorders standing in for the page, the window and the
 * peer businesses. Timers are driven by hand, so a collection of room information starts when a
 * test advances the clock. The first fixture checks entry, notices, delegates and trace records,
 * with one business per make() call. The second runs the real collection against the local
 * platform and checks that it outlives the business. Releasing the last reference is itself a
 * tested step, because it sends exitRoom to the page.
 */
#include "classroom/business/ZQRoomBusiness.h"
#include "ClassRoomTestSupport.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "PageEventKit.h"
#include "PreClassTestSupport.h"
#include "TestSupport.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/events/classroom/room/ZQClassroomStatusUpdatedEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"
#include "web/events/container/ZQJSBackEvent.h"
#include "web/events/endpoints/ZQJSReChooseEpEvent.h"
#include "web/events/native/notices/ZQMJSClientConfirmEvent.h"
#include "web/events/native/notices/ZQMJSClientTipsEvent.h"
#include "web/events/native/notices/ZQMJSClientToastEvent.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The endpoint business's and the live business's side, noted.
class RecordingRoomPeers : public QObject, public ZQRoomEpProtocol, public ZQClassRoomLiveDelegate {
public:
    void userEnterFinished() override { calls << "userEnterFinished()"; }
    void rechooseEP() override { calls << "rechooseEP()"; }
    void leaveRoom() override { calls << "leaveRoom()"; }
    // The figure is optional so that a delegate which doesn't know the load can be told from one
    // that reports a number.
    std::optional<double> cpuUsage() const override { return cpu; }

    QStringList calls;
    std::optional<double> cpu;
};

class RoomBusiness : public ::testing::Test {
protected:
    RoomBusiness() {
        env.login(7, ZQUserManager::Student);
        env.qosContext.setClassroomId("room-5");
    }

    // The endpoint and alert delegates are set here but the live delegate is left out, so tests
    // can check behaviour without one and add it with setDelegate. The caller holds the business,
    // and resetting that pointer is how a test releases it.
    std::shared_ptr<ZQRoomBusiness> make() {
        // The network type is read through the closure when the business asks for it, so a test
        // may change networkType even after make().
        ZQRoomBusinessServices services{room.classroom, env.user, env.qos, env.notifications, env.route,
                                        env.preClassTest, [this] { return networkType; },
                                        // Collections fall due only when a test says so.
                                        timers};
        auto business = ZQRoomBusiness::make(center, services);
        business->setRoomID("room-5");
        business->setEpDelegate(&peers);
        business->setAlertDelegate(&window);
        return business;
    }
    QList<QString> qosSubEvents() const {
        QList<QString> names;
        for (const auto& entry : env.qos.entries())
            names << entry.subEvent;
        return names;
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    std::shared_ptr<PageEventRecorder> center = std::make_shared<PageEventRecorder>();
    RecordingRoomPeers peers;
    RecordingClassroomWindow window;
    QString networkType;
    // Nothing here runs by itself: pending() counts what has been scheduled, and advance() is what
    // makes it fall due.
    ManualTimerSource timers;
};

TEST_F(RoomBusiness, OpensAndLeavesWithoutEntering) {
    auto business = make();
    EXPECT_TRUE(qosSubEvents().contains("USER_OPEN_ROOM"));
    EXPECT_FALSE(business->isEnterRoomSuccess());
    // Dropping the last reference runs the release path. The page is told even though the room was
    // never entered, and the uid is then 0 because no enterRoom event supplied one, although user
    // 7 is logged in.
    business.reset();
    ASSERT_EQ(center->names(), QStringList({"exitRoom"}));
    EXPECT_EQ(center->sent.last()->params.toObject().value("uid").toInteger(), 0);
}

// Entry has to do several things in one call: store the page's channel, tell the endpoint side,
// answer the page and schedule the collection. All are checked right after the handler returns, so
// they have to happen synchronously.
TEST_F(RoomBusiness, EnteringReleasesTheEndpointAndAnswersWithTheBoard) {
    auto business = make();
    // The offsets are copied into the entry answer, so they are set before the event is handled.
    business->setBoardTop(48);
    business->setBoardLeft(12);
    business->handleZQJSEnterRoomEvent(
        PageEventKit::decoded<ZQJSEnterRoomEvent>(QJsonObject{{"channel", "chan-5"}, {"uid", 7}}));
    EXPECT_TRUE(business->isEnterRoomSuccess());
    EXPECT_EQ(room.classroom.channelId(), "chan-5");
    EXPECT_EQ(peers.calls, QStringList({"userEnterFinished()"}));
    ASSERT_EQ(center->names(), QStringList({"enterRoomSuccess"}));
    // The compact text is searched so that the form counts too: 48 has to be a JSON number, where
    // "48" in quotes wouldn't match.
    const QByteArray text =
        QJsonDocument(center->sent.last()->params.toObject()).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(text.contains("\"board_top\":48")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"board_left\":12")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"isOldDevice\":false"));
    // A collection falls due for the room.
    EXPECT_EQ(timers.pending(), 1);
    // The schedule and the timer source both count 1, so the entry created a single timer and it
    // belongs to this business.
    EXPECT_EQ(business->roomInfoSchedule()->pending(), 1);
}

TEST_F(RoomBusiness, NoticesAreShownAndTapsAnswered) {
    auto business = make();
    business->handleZQMJSClientTipsEvent(
        PageEventKit::decoded<ZQMJSClientTipsEvent>(QJsonObject{{"text", "hello"}, {"type", "2"}}));
    ASSERT_EQ(window.calls.size(), 1);
    // Only the start of the record is compared, which leaves the arguments after the text open.
    EXPECT_TRUE(window.calls.first().startsWith("showTips(hello,"));

    struct Case {
        const char* name;
        ZQJSBridgeEventPtr event;
        const char* shown;
    };
    const QList<Case> cases = {
        {"confirm",
         PageEventKit::decoded<ZQMJSClientConfirmEvent>(
             QJsonObject{{"text", "Sure?"}, {"button", QJsonArray{"No", "Yes"}}}),
         "showConfirm(Sure?,No|Yes)"},
        {"toast",
         PageEventKit::decoded<ZQMJSClientToastEvent>(
             QJsonObject{{"text", "Wait"}, {"duration", 3000}, {"button", QJsonArray{"OK", "Later"}}}),
         "showToast(Wait,3000,OK|Later)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are cleared for each case. Otherwise the toast case could pass on the
        // callback left behind by the confirmation.
        window.calls.clear();
        window.lastTap = nullptr;
        QList<QJsonValue> replies;
        // The handler is the page's reply channel. It is attached before the event is handled, and
        // the reply is expected as soon as the tap returns, without waiting.
        c.event->handler = [&](const QJsonValue& reply) { replies << reply; };
        // The cast is unchecked, so the event name is what guarantees the type. A new case with a
        // third event needs its own branch here.
        if (c.event->eventName == "clientConfirm")
            business->handleZQMJSClientConfirmEvent(
                std::static_pointer_cast<ZQMJSClientConfirmEvent>(c.event));
        else
            business->handleZQMJSClientToastEvent(std::static_pointer_cast<ZQMJSClientToastEvent>(c.event));
        EXPECT_EQ(window.calls, QStringList({c.shown}));
        ASSERT_TRUE(window.lastTap);
        window.lastTap(1);
        ASSERT_EQ(replies.size(), 1);
        // The reply carries its data as JSON text inside the object. Tapping index 1 gives exactly
        // {"action":"1"}, with the index as text.
        EXPECT_EQ(replies.first().toObject().value("data").toString(), R"({"action":"1"})");
    }
}

TEST_F(RoomBusiness, PageEventsReachTheirPeers) {
    auto business = make();
    int backHome = 0;
    business->setBackHomeBlock([&] { ++backHome; });
    business->handleZQClassroomStatusUpdatedEvent(
        PageEventKit::decoded<ZQClassroomStatusUpdatedEvent>(QJsonObject{{"action", "refresh"}}));
    EXPECT_TRUE(peers.calls.isEmpty());
    // Without a live delegate a kick-off changes nothing.
    business->handleZQClassroomStatusUpdatedEvent(
        PageEventKit::decoded<ZQClassroomStatusUpdatedEvent>(QJsonObject{{"action", "kickoff"}}));
    EXPECT_TRUE(peers.calls.isEmpty());
    // From here peers serves as live delegate as well as endpoint delegate, so one list shows both
    // sides and the order of their calls.
    business->setDelegate(&peers);
    business->handleZQClassroomStatusUpdatedEvent(
        PageEventKit::decoded<ZQClassroomStatusUpdatedEvent>(QJsonObject{{"action", "kickoff"}}));
    business->handleZQJSReChooseEpEvent(PageEventKit::decoded<ZQJSReChooseEpEvent>(QJsonObject()));
    business->handleZQJSBackEvent(PageEventKit::decoded<ZQJSBackEvent>(QJsonObject()));
    // The kick-off sent before setDelegate isn't made up for later: leaveRoom() appears once, for
    // the second one.
    EXPECT_EQ(peers.calls, QStringList({"leaveRoom()", "rechooseEP()"}));
    EXPECT_EQ(backHome, 1);
}

TEST_F(RoomBusiness, TraceTickRecordsLineNetworkAndProcessor) {
    struct Case {
        const char* name;
        bool withDelegate;
        std::optional<double> cpu;
        const char* network;
        const char* expectedNetwork;
        double expectedCpu;
    };
    // The first case sets 12.0 on the peers but never makes them the delegate, so 0 is expected.
    // The second has a delegate with no figure, which is also recorded as 0, and the third passes
    // 37.5 through.
    for (const Case& c : {Case{"nothing known", false, 12.0, "", "UNKOWN", 0},
                          Case{"delegate without a figure", true, std::nullopt, "WIFI", "WIFI", 0},
                          Case{"delegate with a figure", true, 37.5, "WIFI", "WIFI", 37.5}}) {
        SCOPED_TRACE(c.name);
        // Entries of the previous case have to go, or the wait below would be satisfied at once by
        // an old trace. The business of that case is gone too, as it lives only for one turn of
        // the loop.
        env.qos.clear();
        networkType = c.network;
        peers.cpu = c.cpu;
        auto business = make();
        if (c.withDelegate)
            business->setDelegate(&peers);
        env.notifications.post(QLatin1String(ZQNotificationNames::TraceTime));
        ASSERT_TRUE(TestSupport::waitFor([&] { return qosSubEvents().contains("REALTIME_SYSTEM_TRACE"); }));
        QJsonObject params;
        // The loop runs to the end, so the newest trace is the one compared.
        for (const auto& entry : env.qos.entries()) {
            if (entry.subEvent == "REALTIME_SYSTEM_TRACE")
                params = entry.params;
        }
        EXPECT_EQ(params.value("network_type").toString(), c.expectedNetwork);
        EXPECT_EQ(params.value("cpu_usage").toDouble(), c.expectedCpu);
        EXPECT_EQ(params.value("extra").toObject().value("lineNumber").toInteger(), env.route.currentLine());
    }
}

// The real collector against the local platform: the window drops the
// business (which tells the page at once), and the room's terminal
// information still reaches the platform when the collection falls due; a
// collection that falls due while one runs starts no second.
class RoomBusinessCollection : public PreClassFixture {
protected:
    // This takes the pre-class fixture's own context in place of the environment's, so collections
    // run against the local platform, while collectTimers keeps their start in the test's hands.
    ZQRoomBusinessServices services() {
        return {room.classroom,           env.user,     env.qos, env.notifications, env.route, context(),
                [] { return QString(); }, collectTimers};
    }

    ClassRoomTestServices room{env};
    ManualTimerSource collectTimers;
    std::shared_ptr<PageEventRecorder> center = std::make_shared<PageEventRecorder>();
};

TEST_F(RoomBusinessCollection, TheRoomsInformationReachesThePlatformAfterTheBusinessIsGone) {
    env.login(7, ZQUserManager::Student);
    // The third argument shortens the collection delay to 50, the same figure the clock is
    // advanced by below.
    auto business = ZQRoomBusiness::make(center, services(), {50});
    business->setRoomID("room-5");
    const auto enter =
        PageEventKit::decoded<ZQJSEnterRoomEvent>(QJsonObject{{"channel", "chan-5"}, {"uid", 7}});
    business->handleZQJSEnterRoomEvent(enter);
    // Entering twice schedules a second collection for the same moment, which sets up the check
    // that just one report is sent.
    business->handleZQJSEnterRoomEvent(enter);
    std::weak_ptr<ZQRoomBusiness> weak = business;
    business.reset();
    // The pending timers must not hold the business: it is gone at once, although its collection
    // hasn't started yet.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(center->names().last(), "exitRoom");

    // Both scheduled collections fall due in this step, the first one starts and the second finds
    // it running.
    collectTimers.advance(50);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !terminalInfoRequests().isEmpty(); }, 30000));
    EXPECT_EQ(terminalInfoRequests().first().url.path(),
              "/link/forward/classroom/api/v1/classroom/room-5/terminal/info");
    const QJsonObject body = terminalInfoBodies().first();
    EXPECT_EQ(body.value("classroomId").toString(), "room-5");
    // The account is the logged-in user 7, written as text. It still reaches the report although
    // the business was released before the collection began.
    EXPECT_EQ(body.value("accountId").toString(), "7");
    EXPECT_EQ(body.value("clientType").toString(), "Mac");
    // Later on, with every upload answered, no second collection has reported.
    collectTimers.advance(60000);
    // Open requests are waited for before counting, since a second report still under way would
    // otherwise be missed.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    EXPECT_EQ(terminalInfoRequests().size(), 1);
}

} // namespace
