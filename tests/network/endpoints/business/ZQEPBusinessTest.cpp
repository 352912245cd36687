// The native classroom's endpoint business: the choice's result codes as
// "nativeDispatcherResult", held until the page has entered the room, at most
// one failure per start, restart or success, and the page's forced exit.
#include "network/endpoints/business/ZQEPBusiness.h"
#include "../choice/ChoiceRun.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/classroom/room/ZQJSForceEixtRoomEvent.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// An event centre without a page that keeps what it is asked to send, as the
// page would read it.
class RecordingEventCenter : public ZQJSEventCenter {
public:
    RecordingEventCenter()
        : ZQJSEventCenter(nullptr) {}
    void sendJSEvent(const ZQJSBridgeEventPtr& event) override {
        // Set before encodeParams, which puts the timestamp into the parameters. A fixed value
        // stands in for the clock.
        event->timestamp = 1;
        event->encodeParams();
        sent << event;
    }
    // Returns the parameters of each event sent so far, without the timestamp, so that tests can
    // compare whole objects; it also checks each event's name.
    QList<QJsonObject> sentParams() const {
        QList<QJsonObject> list;
        for (const ZQJSBridgeEventPtr& event : sent) {
            EXPECT_EQ(event->eventName, "nativeDispatcherResult");
            QJsonObject params = event->params.toObject();
            params.remove("timestamp");
            list << params;
        }
        return list;
    }
    QList<ZQJSBridgeEventPtr> sent;
};

// Being a QObject lets the business notice when the delegate is destroyed, which
// GoneDelegateAndWindowAreNoOne relies on.
class FakeRoomBusiness : public QObject, public ZQEpRoomDelegate {
public:
    bool isEnterRoomSuccess() const override { return entered; }
    bool entered = false;
};

class FakeWindow : public QObject, public ZQEpRoomController {
public:
    // Keeps the completion instead of calling it, so a test decides when the user answers the
    // alert, even after the business has gone.
    void showClassTypeAlert(std::function<void()> completion) override { alerts << completion; }
    QList<std::function<void()>> alerts;
};

// Builds the business on a recording event centre, with a fake room and window. The manager is
// real but starts nothing by itself, so most tests hand results straight to onChooseEpResult.
class EpBusiness : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.started);
        manager = std::make_unique<ZQChooseEpManager>(run.env->sender, run.env->user, run.pings.pinger,
                                                      run.env->qos, run.timings);
        // Takes the manager by reference, so the manager is made first; the member order also
        // destroys the business before the manager, the window and the room.
        business = std::make_unique<ZQEPBusiness>(center, *manager, run.env->qos);
        business->setRoomID("room-77");
        business->setDelegate(&room);
        business->setController(&window);
        business->setBackHomeBlock([this] { ++backHome; });
    }

    // Only the code varies. Every result carries a full set of values, so an event that lacks some
    // shows that the business left them out for that code.
    static ZQEPBusiness::Result result(quint64 code) {
        return ZQEPBusiness::Result{code, "10.0.0.2", 23.5, 1, "https://eplist.example/list"};
    }
    int notified() const { return int(run.env->qos.entries().size()); }

    ChoiceRun run;
    std::shared_ptr<RecordingEventCenter> center = std::make_shared<RecordingEventCenter>();
    std::unique_ptr<ZQChooseEpManager> manager;
    FakeRoomBusiness room;
    FakeWindow window;
    std::unique_ptr<ZQEPBusiness> business;
    int backHome = 0;
};

// The page gets success and delay as strings, the delay with six decimals: 23.5 becomes 23.500000.
// nodeType stays a number.
const QJsonObject kSuccess{{"success", "1"},
                           {"delay", "23.500000"},
                           {"ip", "10.0.0.2"},
                           {"nodeType", 1},
                           {"epListUrl", "https://eplist.example/list"}};
// Expected for codes 2 and 3: no delay or ip, though the result has both.
const QJsonObject kListFailure{
    {"success", "-1"}, {"nodeType", 1}, {"epListUrl", "https://eplist.example/list"}};
// Expected for code 1: nodeType and the list address are overridden too, since no list belongs to
// a failed line.
const QJsonObject kLineFailure{{"success", "-1"}, {"nodeType", -1}, {"epListUrl", ""}};

TEST_F(EpBusiness, ResultsWaitForThePageAndOnlyTheLatestIsKept) {
    business->startChooseEpBy("room-77");
    business->onChooseEpResult(result(3));
    // Code 6 replaces the held failure of code 3, so the page later learns of the success alone.
    business->onChooseEpResult(result(6));
    EXPECT_TRUE(center->sent.isEmpty());
    // The record is made when an event is sent, not when it is held.
    EXPECT_EQ(notified(), 0);
    ASSERT_TRUE(business->nativeDispatcherEvent());

    room.entered = true;
    business->userEnterFinished();
    EXPECT_EQ(center->sentParams(), QList<QJsonObject>{kSuccess});
    ASSERT_EQ(notified(), 1);
    EXPECT_EQ(run.env->qos.entries()[0].subEvent, "NOTIFY_WEB_EPPOINT");
    EXPECT_EQ(run.env->qos.entries()[0].kind, RecordingQosSink::Entry::Classroom);
    EXPECT_FALSE(business->nativeDispatcherEvent());

    // Nothing held: a second entry sends nothing; later results go at once.
    business->userEnterFinished();
    EXPECT_EQ(center->sent.size(), 1);
    // The room has been entered, so this goes out directly; the success before it has made room
    // for one failure again.
    business->onChooseEpResult(result(2));
    EXPECT_EQ(center->sentParams(), (QList<QJsonObject>{kSuccess, kListFailure}));
    EXPECT_EQ(notified(), 2);
}

TEST_F(EpBusiness, OneFailurePerStartRestartOrSuccess) {
    // With the page already in the room nothing is held, so each step shows at once what it sends.
    room.entered = true;
    struct Step {
        const char* what;
        std::function<void(ZQEPBusiness&)> act;
        QList<QJsonObject> sent; // what reaches the page
    };
    // The steps share one business and build on each other. The first failure after the start
    // silences those that follow until code 6 allows one more; code 7 is no such success and sends
    // nothing. The restart allows another failure without any success in between.
    const Step steps[] = {
        {"start", [](ZQEPBusiness& b) { b.startChooseEpBy("room-77"); }, {}},
        {"choice failed", [](ZQEPBusiness& b) { b.onChooseEpResult(result(3)); }, {kListFailure}},
        {"list failed", [](ZQEPBusiness& b) { b.onChooseEpResult(result(2)); }, {}},
        {"line failed", [](ZQEPBusiness& b) { b.onChooseEpResult(result(1)); }, {}},
        {"re-ping failed", [](ZQEPBusiness& b) { b.onChooseEpResult(result(4)); }, {}},
        {"re-ping succeeded", [](ZQEPBusiness& b) { b.onChooseEpResult(result(7)); }, {}},
        {"chosen", [](ZQEPBusiness& b) { b.onChooseEpResult(result(6)); }, {kSuccess}},
        {"line failed after success", [](ZQEPBusiness& b) { b.onChooseEpResult(result(1)); }, {kLineFailure}},
        {"choice failed again", [](ZQEPBusiness& b) { b.onChooseEpResult(result(3)); }, {}},
        {"codes without a meaning",
         [](ZQEPBusiness& b) {
             for (quint64 code : {0, 5, 8, 99})
                 b.onChooseEpResult(result(code));
         },
         {}},
        {"restart", [](ZQEPBusiness& b) { b.rechooseEP(); }, {}},
        {"list failed after restart", [](ZQEPBusiness& b) { b.onChooseEpResult(result(2)); }, {kListFailure}},
        {"chosen twice",
         [](ZQEPBusiness& b) {
             b.onChooseEpResult(result(6));
             b.onChooseEpResult(result(6));
         },
         {kSuccess, kSuccess}},
    };
    QList<QJsonObject> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*business);
        expected << step.sent;
        // Compares everything sent so far, so an event too many fails at the step that caused it.
        EXPECT_EQ(center->sentParams(), expected);
    }
    // Each event sent was recorded; the restart made its reselection record.
    EXPECT_EQ(notified(), expected.size());
    EXPECT_EQ(run.qos().of("PING_PC_RESELECT").size(), 1);
}

TEST_F(EpBusiness, ForcedExit) {
    // The page's forced exit comes through the bridge of a page that never loads.
    QWebEngineProfile profile;
    ZQWebPage page(&profile);
    std::unique_ptr<ZQWebViewJavascriptBridge> bridge(
        ZQWebViewJavascriptBridge::bridgeForWebView(&page, TestSupport::platformPagesOnly()));
    // Replaces the business from SetUp with one whose event centre sits on a real bridge. The
    // window and the way home have to be set again, as the new object knows neither.
    business = std::make_unique<ZQEPBusiness>(std::make_shared<ZQJSEventCenter>(bridge.get()), *manager,
                                              run.env->qos);
    business->setController(&window);
    business->setBackHomeBlock([this] { ++backHome; });
    business->registerJSEvents();
    EXPECT_EQ(bridge->eventNames(), QStringList{"forceExitRoom"});
    auto exit = [&bridge](bool exitRoom, bool alert) {
        const QJsonObject message{{"handlerName", "forceExitRoom"},
                                  {"data", QJsonObject{{"exitRoom", exitRoom}, {"alert", alert}}}};
        // The core takes a JSON array of messages, each with a handler name and its data, so a
        // single message is wrapped in an array.
        bridge->core().handleMessagesFromPage(QString::fromUtf8(QJsonDocument(QJsonArray{message}).toJson()));
    };
    // exitRoom decides first: when it is false, the alert flag has no effect.
    exit(false, true);
    EXPECT_EQ(backHome, 0);
    EXPECT_TRUE(window.alerts.isEmpty());

    exit(true, false);
    EXPECT_EQ(backHome, 1);
    EXPECT_TRUE(window.alerts.isEmpty());

    exit(true, true);
    ASSERT_EQ(window.alerts.size(), 1);
    // With an alert, going home waits for its completion, so the count stays at 1 until the test
    // calls it.
    EXPECT_EQ(backHome, 1);
    window.alerts[0]();
    EXPECT_EQ(backHome, 2);

    // The alert's answer after the business has gone leaves nothing behind.
    exit(true, true);
    ASSERT_EQ(window.alerts.size(), 2);
    business.reset();
    // The completion runs after its business has been destroyed and must then do nothing, so the
    // count stays at 2.
    window.alerts[1]();
    EXPECT_EQ(backHome, 2);
}

TEST_F(EpBusiness, GoneDelegateAndWindowAreNoOne) {
    {
        FakeRoomBusiness shortLived;
        // A delegate that says the page has entered: were it still consulted after its scope, the
        // result below would be sent instead of held.
        shortLived.entered = true;
        business->setDelegate(&shortLived);
        FakeWindow shortWindow;
        business->setController(&shortWindow);
    }
    EXPECT_EQ(business->delegate(), nullptr);
    EXPECT_EQ(business->controller(), nullptr);
    business->startChooseEpBy("room-77");
    business->onChooseEpResult(result(6));
    EXPECT_TRUE(center->sent.isEmpty()); // held: no one says the page has entered
    // Without a window there is no one to show the alert, and that must not count as the user
    // agreeing to leave.
    business->showClassTypeAlert();
    EXPECT_EQ(backHome, 0);
}

// With the real choice against the local platform: made ready, the business
// starts the choice for its room; the chosen endpoint waits for the page.
TEST_F(EpBusiness, ReadyStartsTheChoiceForTheRoom) {
    run.pings.set("10.0.0.1", {40});
    run.pings.set("10.0.0.2", {12});
    business->ready();
    EXPECT_EQ(manager->currentRoomId(), "room-77");
    // The page has not entered yet, so a held event is the sign that the choice is done.
    ASSERT_TRUE(waitFor([&] { return business->nativeDispatcherEvent() != nullptr; }, 5000));
    EXPECT_TRUE(center->sent.isEmpty());

    room.entered = true;
    business->userEnterFinished();
    ASSERT_EQ(center->sent.size(), 1);
    const QJsonObject params = center->sentParams().first();
    EXPECT_EQ(params.value("success"), "1");
    EXPECT_EQ(params.value("ip"), "10.0.0.2");
    EXPECT_EQ(params.value("delay"), "12.000000");
    EXPECT_EQ(params.value("nodeType"), 1);
    EXPECT_EQ(params.value("epListUrl"), run.probes.epListUrl(run.platform));

    // Re-pings stay with the choice.
    const int sent = int(center->sent.size());
    // A span of re-pings, in which nothing more may reach the page.
    TestSupport::watchSpan(300);
    EXPECT_EQ(center->sent.size(), sent);
    // Ends the re-pings, which would otherwise go on while the fixture is taken down.
    manager->stop();
}

} // namespace
