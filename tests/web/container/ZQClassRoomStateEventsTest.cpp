// The web classroom's page state in the real container, its rooms over a
// recording adapter: the endpoint results, the records of its life, the
// forced exit, the window's close, the kick-off and the room information
// collected after the state is gone.
#include "MainContainerFixture.h"
#include "classroom/states/ZQPageStates.h"
#include "classroom/webroom/ZQWebRoomFacade.h"
#include "platform/notifications/ZQNotificationNames.h"

#include <QTest>
#include <QWebEngineHistory>

namespace {

// A replaced live kit factory puts the page's rooms over recording kits, so a test can read which
// calls a room made without any media engine. Each test opens the classroom page and then works
// from two sides: requests go through the page's script, while endpoint results and the window's
// close are handed straight to the page state. What follows is read from the page's received
// events, the quality records and the kits. Since requests and events cross the bridge
// asynchronously, a test waits for an answer or catches up with the page before it claims that
// nothing happened.
class ClassRoomStateEvents : public MainContainer {
protected:
    // The factory is in place before open() makes the container, so the first room entered already
    // gets a recording kit. The classroom id matches the one in open()'s default address.
    void SetUp() override {
        MainContainer::SetUp();
        env->login(1001, ZQUserManager::Teacher);
        env->qosContext.setClassroomId("88");
        classRoom->liveKits = [this](const ZQWebRoomMediaLine& line) {
            auto made = std::make_shared<RecordingLiveKit>(line.myselfId, line.sdkType,
                                                           classRoom->qosServices(), env->notifications);
            kits.append(made.get());
            return made;
        };
    }
    // The part before the question mark is the path to wait for: "classroom.html?classroom_id=88"
    // gives "classroom.html". Reaching the address is not enough, because the page answers
    // requests only once its script reports ready.
    void open(const QString& page = "classroom.html?classroom_id=88") {
        make(platform.pageUrl(page));
        ASSERT_TRUE(waitForPath("/pages/" + page.section('?', 0, 0)));
        ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000));
    }
    ZQClassRoomState* state() { return qobject_cast<ZQClassRoomState*>(container->topState()); }
    void enterRoom() {
        evaluate(
            "ask('enterRoom', {channel: 'chan-88', uid: 1001, role: 1, users: [{uid: 1001, role: 1, ox: 0, "
            "oy: 0, owidth: 100, oheight: 80}]})");
        ASSERT_TRUE(waitForReceived("enterRoomSuccess"));
    }
    QJsonArray received(const QString& name) { return TestSupport::receivedEvents(results(), name); }
    bool waitForReceived(const QString& name, int count = 1) {
        return TestSupport::waitForReceived([this] { return results(); }, name, count);
    }
    void catchUpWithPage() { ASSERT_TRUE(TestSupport::catchUpWithPage(container->page())); }
    // Filters the sink's entries down to the classroom kind and keeps their order and repeats,
    // since tests compare both the first records and the number of equal ones.
    QStringList classRecords() const {
        QStringList list;
        for (const RecordingQosSink::Entry& entry : env->qos.entries()) {
            if (entry.kind == RecordingQosSink::Entry::Classroom)
                list << entry.subEvent;
        }
        return list;
    }

    // Non-owning pointers, one for every kit the factory made, so the size tells how often a room
    // was built.
    QList<RecordingLiveKit*> kits;
};

// The state carries over from one result to the next, so the rows of the table cannot be reordered
// or run alone. The failure held before the entry counts as the one already sent when the first
// row begins.
TEST_F(ClassRoomStateEvents, EndpointResultsReachThePageAFailureOnceUntilASuccessOrARestart) {
    open();
    // Two failures before the page entered: the first is held, the second not sent at all.
    state()->onChooseEpResult({3, "", 0, 2, "https://ep.test/a"});
    state()->onChooseEpResult({2, "", 0, 5, "https://ep.test/b"});
    enterRoom();
    catchUpWithPage();
    QJsonArray results = received("nativeDispatcherResult");
    ASSERT_EQ(results.size(), 1);
    QJsonObject held = results[0].toObject();
    // The time stamp differs from run to run. With it removed the whole object can be compared,
    // which also catches a field too many; a failure carries neither "ip" nor "delay".
    held.remove("timestamp");
    EXPECT_EQ(held, (QJsonObject{{"success", "-1"}, {"nodeType", 2}, {"epListUrl", "https://ep.test/a"}}));

    struct Row {
        ZQClassRoomState::EpResult result;
        bool restartFirst;
        QJsonObject sent; // empty: nothing
    };
    // The first four rows send nothing, the third even with an address and a delay. Status 6 is
    // sent as a success and lets one failure through again: status 1 follows it, with node type -1
    // and an empty list address in place of the result's 3 and URL. The next failure is silent
    // until the restart, after which status 3 is sent with its own node type 4, and the last row
    // is silent again.
    const Row rows[] = {
        {{2, "", 0, 2, "u"}, false, {}},
        {{4, "", 0, 2, "u"}, false, {}},
        {{7, "1.1.1.1", 0.02, 2, "u"}, false, {}},
        {{0, "", 0, 2, "u"}, false, {}},
        {{6, "10.0.0.9", 0.0125, 3, "https://ep.test/c"},
         false,
         {{"success", "1"},
          {"delay", "0.012500"},
          {"ip", "10.0.0.9"},
          {"nodeType", 3},
          {"epListUrl", "https://ep.test/c"}}},
        {{1, "", 0, 3, "https://ep.test/c"}, false, {{"success", "-1"}, {"nodeType", -1}, {"epListUrl", ""}}},
        {{3, "", 0, 3, "u"}, false, {}},
        {{3, "", 0, 4, "https://ep.test/d"},
         true,
         {{"success", "-1"}, {"nodeType", 4}, {"epListUrl", "https://ep.test/d"}}},
        {{9, "", 0, 4, "u"}, false, {}},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(index++);
        // The request reaches the state through the page, so the result may be handed over only
        // once the state accepts a failure again.
        if (row.restartFirst) {
            evaluate("ask('restartChooseEpPoint')");
            ASSERT_TRUE(TestSupport::waitFor([&] { return state()->isCanSendToWeb(); }));
        }
        // Events and records pile up over the rows, so each row is judged by the difference from
        // these counts.
        const int before = received("nativeDispatcherResult").size();
        const int records = classRecords().count("NOTIFY_WEB_EPPOINT");
        state()->onChooseEpResult(row.result);
        catchUpWithPage();
        results = received("nativeDispatcherResult");
        // A result withheld from the page leaves no record either, so the records match what was
        // really sent.
        if (row.sent.isEmpty()) {
            EXPECT_EQ(results.size(), before);
            EXPECT_EQ(classRecords().count("NOTIFY_WEB_EPPOINT"), records);
            continue;
        }
        ASSERT_EQ(results.size(), before + 1);
        QJsonObject sent = results.last().toObject();
        sent.remove("timestamp");
        EXPECT_EQ(sent, row.sent);
        EXPECT_EQ(classRecords().count("NOTIFY_WEB_EPPOINT"), records + 1);
    }
    bool restartRecorded = false;
    for (const ZQQosEventPtr& event : env->qos.events())
        restartRecorded =
            restartRecorded ||
            (event && event->params.value("network").toObject().value("ping_type") == "PING_PC_RESELECT");
    EXPECT_TRUE(restartRecorded);
    // A second entry does not deliver a result again.
    const int before = received("nativeDispatcherResult").size();
    enterRoom();
    catchUpWithPage();
    EXPECT_EQ(received("nativeDispatcherResult").size(), before);
}

TEST_F(ClassRoomStateEvents, TheStatesRecordsAndWhatThePageGetsBeforeEntering) {
    // Set before the page opens, because the load time is measured while it does. A step of 0.25
    // seconds must appear as a range of 250 milliseconds.
    classRoom->clockStep = 0.25;
    open();
    EXPECT_EQ(classRecords().mid(0, 2), (QStringList{"USER_OPEN_ROOM", "ENTER_CLASSROOM_LOAD_TIME"}));
    for (const RecordingQosSink::Entry& entry : env->qos.entries()) {
        if (entry.subEvent == "ENTER_CLASSROOM_LOAD_TIME") {
            EXPECT_EQ(entry.params.value("extra").toObject().value("range"), 250);
        }
    }
    EXPECT_EQ(classRoom->classroom.classroomId(), "88");

    // Before entering, the room's events find no room: a device list gets no answer.
    evaluate("ask('cameraList'); ask('classroomStatusUpdated', {action: 'pause'}); ask('eventList')");
    // "eventList" is asked last and answered without a room. Its reply shows that the two requests
    // before it have been handled, so the missing "cameraList" reply is no matter of time.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return results().value("replies").toObject().contains("eventList"); }));
    catchUpWithPage();
    EXPECT_FALSE(results().value("replies").toObject().contains("cameraList"));
    EXPECT_TRUE(kits.isEmpty());

    // Entering without users enters all the same.
    evaluate("ask('enterRoom', {channel: 'chan-88', uid: 1001, role: 1})");
    ASSERT_TRUE(waitForReceived("enterRoomSuccess"));
    EXPECT_EQ(received("enterRoomSuccess")[0].toObject().value("isOldDevice"), false);
    ASSERT_EQ(kits.size(), 1);
    EXPECT_TRUE(classRecords().contains("USER_ENTER_ROOM_SUCCESS"));
    EXPECT_EQ(classRoom->classroom.channelId(), "chan-88");
    evaluate("ask('cameraList')");
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return results().value("replies").toObject().contains("cameraList"); }));
    // The list travels as JSON text inside the reply, so no cameras reads "[]", a string and not
    // an array.
    EXPECT_EQ(results().value("replies").toObject().value("cameraList").toArray()[0].toObject().value("data"),
              "[]");
}

TEST_F(ClassRoomStateEvents, AForcedExitLeavesAtOnceOrThroughTheClassTypeAlert) {
    QObject observer;
    int homes = 0;
    env->notifications.addObserver(ZQNotificationNames::MainWebLoadHome, &observer,
                                   [&homes](const ZQNotification&) { ++homes; });
    open();
    // A false exitRoom outweighs alert: neither an alert nor a way home may follow. The reply to
    // "eventList" marks the point at which the request has been handled.
    evaluate("ask('forceExitRoom', {exitRoom: false, alert: true}); ask('eventList')");
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return results().value("replies").toObject().contains("eventList"); }));
    catchUpWithPage();
    EXPECT_TRUE(classRoom->alertsOver.isEmpty());
    EXPECT_EQ(homes, 0);

    evaluate("ask('forceExitRoom', {exitRoom: true, alert: true})");
    ASSERT_TRUE(TestSupport::waitFor([&] { return !classRoom->alertsOver.isEmpty(); }));
    EXPECT_EQ(classRoom->alertsOver, QList<QWidget*>{container});
    EXPECT_EQ(homes, 0) << "the alert decides";
    classRoom->alertExit();
    EXPECT_EQ(homes, 1);

    // The fields need not be booleans: 'yes' counts as true and 0 as false, so the room is left at
    // once and the count rises from 1 to 2.
    evaluate("ask('forceExitRoom', {exitRoom: 'yes', alert: 0})");
    ASSERT_TRUE(TestSupport::waitFor([&] { return homes == 2; }));
}

// A student's page is told of the close and decides itself. A teacher's page is not told; the
// container goes back in its history, and stays when there is nothing to go back to.
TEST_F(ClassRoomStateEvents, ClosingTheWindowByRole) {
    env->login(2002, ZQUserManager::Student);
    open();
    state()->windowCloseAction();
    ASSERT_TRUE(waitForReceived("closeRoomClient"));

    // The user changes under the same page state, so the role must be read at the moment of the
    // close. The event count stays at the student's one.
    env->login(1001, ZQUserManager::Teacher);
    state()->windowCloseAction();
    catchUpWithPage();
    EXPECT_EQ(received("closeRoomClient").size(), 1);
    EXPECT_EQ(container->page()->url().path(), "/pages/classroom.html") << "no page to go back to";

    evaluate(
        QStringLiteral("location.href = '%1'; true").arg(platform.pageUrl("classroom.html?classroom_id=89")));
    // Both waits are needed before the close: the new state shows that the second classroom has
    // taken over, and the history must already hold the first.
    ASSERT_TRUE(TestSupport::waitFor([&] { return state() && state()->roomId() == "89"; }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return container->page()->history()->canGoBack(); }));
    state()->windowCloseAction();
    ASSERT_TRUE(TestSupport::waitFor([&] { return state() && state()->roomId() == "88"; }));
}

TEST_F(ClassRoomStateEvents, AKickOffLeavesTheChannelAndDropsTheKeptRoom) {
    open();
    enterRoom();
    RecordingLiveKit* kit = kits.last();
    evaluate("ask('classroomStatusUpdated', {action: 'kickoff'})");
    ASSERT_TRUE(TestSupport::waitFor([&] { return kit->calls.contains("destroyLiveKit()"); }));
    EXPECT_EQ(kit->calls.filter("leaveLiveChannel()").size(), 2) << "left, then once more when destroyed";
    // The facade stays with the state after the kick-off, but without its live kit; that is why
    // the next entry builds a new one.
    ASSERT_TRUE(state()->roomFacade());
    EXPECT_FALSE(state()->roomFacade()->zqLiveKit());
    // The page enters again: a new room.
    enterRoom();
    EXPECT_EQ(kits.size(), 2);
}

// The collection 10 s after an entry runs even when the page was left before.
TEST_F(ClassRoomStateEvents, TheRoomInformationIsCollectedAfterTheStateIsGone) {
    // Time in this source moves only through advance(), so the ten seconds pass without waiting.
    ManualTimerSource& timers = classRoom->roomInfoTimers;
    open();
    enterRoom();
    ASSERT_EQ(timers.pending(), 1);
    QPointer<ZQClassRoomState> entered = state();
    container->loadUrl(platform.pageUrl("states.html"));
    ASSERT_TRUE(waitForPath("/pages/states.html"));
    ASSERT_FALSE(entered);
    // With the earlier requests forgotten, the one found below can only come from the collection.
    // At 9999 ms the timer must still be pending, and 1 ms more makes it fire.
    platform.clearRequests();
    timers.advance(9999);
    ASSERT_EQ(timers.pending(), 1);
    timers.advance(1);
    ASSERT_EQ(timers.pending(), 0);
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return !platform.requestsTo("/link/forward/classroom/api/v1/classroom/88/terminal/info")
                        .isEmpty();
        },
        30000));
}

} // namespace
