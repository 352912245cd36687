// The two room probes: what they send at the ticks and what a switch reply does.
#include "web/polling/ZQRoomMvpHelper.h"
#include "PollingTestSupport.h"
#include "ProbeApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "network/route/ZQSwitchRoute.h"
#include "session/ZQUserManager.h"
#include "web/polling/ZQPollingManager.h"
#include "web/polling/ZQRoomPollingTask.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

namespace {

// The hosts each ZQSwitchRoute in these tests is built from, both the fixture's route and the
// fresh one made per row in the switch test.
const QStringList LineHosts{"class.main.test", "www.main.test", "class.second.test", "www.second.test"};

// A browser without pages. A test sets the address the probes read, and loads are only recorded,
// so a load never changes what currentUrl() returns.
class FakeBrowser : public ZQMvpBrowser {
public:
    QUrl shown;
    QList<QUrl> loaded;
    QUrl currentUrl() const override { return shown; }
    void loadUrl(const QUrl& url) override { loaded << url; }
};

// Two local platforms: the Tencent probe host and the Ali classroom service.
class ProbeFixture : public ::testing::Test {
protected:
    // The two servers must be running before their addresses are read for the settings. Ali's
    // overrides are the base, and the Tencent probe host is then pointed at the other server, so
    // requests to the two clouds can be counted apart.
    void SetUp() override {
        ASSERT_TRUE(tencent.start());
        ASSERT_TRUE(ali.start());
        QVariantMap values = ali.settingsOverrides();
        values.insert("hosts/tencentProbe", tencent.baseUrl());
        settings = std::make_unique<TestSupport::ScopedSettings>(values);
        // This id is the accountId the tests expect in the request bodies, and the user type
        // decides the clientType an outside probe sends.
        env.login(4242, ZQUserManager::Student);
        browser.shown = QUrl("https://www.main.test/student/home?x=1");
    }

    // The bodies received so far by one cloud at a path.
    QList<QJsonObject> bodies(const LocalPlatform& cloud, const char* path) const {
        // A body that is not a JSON object becomes an empty object here, so it shows up as a
        // mismatch in the comparison and not as a missing entry.
        QList<QJsonObject> list;
        for (const PlatformRequest& request : cloud.requestsTo(path))
            list << QJsonDocument::fromJson(request.body).object();
        return list;
    }
    // No probe task has an exchange open.
    bool exchangesClosed() const {
        for (const char* key : {ZQ_POLLING_ROOM_INSIDE_TENCENT, ZQ_POLLING_ROOM_INSIDE_ALI,
                                ZQ_POLLING_ROOM_OUTSIDE_TENCENT, ZQ_POLLING_ROOM_OUTSIDE_ALI}) {
            // A key without a task counts as closed, because a test usually registers only the
            // inside or the outside pair. Tests wait for this before a further tick, since a task
            // whose exchange is still open skips that tick.
            if (manager.task(key) && manager.task(key)->running())
                return false;
        }
        return true;
    }
    // The sender's exchanges still open; once none is, the clouds have seen
    // every request that went out.
    int exchangesOut() const { return TestSupport::openExchanges(env.sender); }
    // The sum over both clouds: one tick of a started probe adds 2, one request to each.
    int probes(const char* path) const {
        return tencent.requestsTo(path).size() + ali.requestsTo(path).size();
    }

    // Members are destroyed in reverse order, so the manager and the route go before the
    // environment they refer to, and the servers go last. A probe local to a test goes before all
    // of them.
    LocalPlatform tencent;
    LocalPlatform ali;
    ProbeApi tencentApi{tencent};
    ProbeApi aliApi{ali};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQTestEnvironment env;
    ZQPollingManager manager{env.sender, NeverMs};
    ZQSwitchRoute route{LineHosts, env.notifications, env.qos};
    FakeBrowser browser;
};

} // namespace

TEST_F(ProbeFixture, StartedProbeAsksBothCloudsAtTheNextTickOnly) {
    // The constructor registers the probe's two tasks with the manager, both paused, so the tick
    // below finds them but sends nothing.
    ZQRoomOutsideMvpHelper probe(&browser, manager, route, env.user);
    manager.tick();
    // Waiting until no exchange is open gives a wrongly sent request time to arrive. Without it
    // the zero below could pass simply because the count was read too early.
    ASSERT_TRUE(waitFor([&] { return exchangesOut() == 0; }));
    EXPECT_EQ(probes(ProbeApi::OuterProbePath), 0); // paused tasks do nothing

    probe.start();
    probe.start(); // resumes once
    ASSERT_TRUE(waitFor([&] { return exchangesOut() == 0; }));
    EXPECT_EQ(probes(ProbeApi::OuterProbePath), 0); // not at the moment of starting
    manager.tick();
    // The clouds are checked one by one, because a sum of 2 could also come from two requests to
    // the same cloud.
    ASSERT_TRUE(waitFor([&] {
        return tencent.requestsTo(ProbeApi::OuterProbePath).size() == 1 &&
               ali.requestsTo(ProbeApi::OuterProbePath).size() == 1;
    }));
    EXPECT_EQ(probes(ProbeApi::InnerProbePath), 0);
    EXPECT_TRUE(tencent.requestsTo(ProbeApi::OuterProbePath)[0]
                    .header("content-type")
                    .startsWith("application/json"));

    // Stopping twice must be as harmless as starting twice.
    probe.stop();
    probe.stop();
    manager.tick();
    ASSERT_TRUE(waitFor([&] { return exchangesOut() == 0; }));
    // Still the 2 requests from the tick before the stop.
    EXPECT_EQ(probes(ProbeApi::OuterProbePath), 2);
}

TEST_F(ProbeFixture, OutsideBodyFollowsUserAndLine) {
    // All rows run through one started probe, so they also show that the body is built anew at
    // each tick from the current user and line, not once at the start.
    const struct {
        ZQUserManager::UserType userType;
        quint64 line; // 0: no line chosen yet
        const char* clientType;
        const char* protocol;
    } cases[] = {
        {ZQUserManager::Student, 0, "S", "https"}, {ZQUserManager::Teacher, 1, "T", "http"},
        {ZQUserManager::Student, 2, "S", "https"}, {ZQUserManager::Student, 3, "S", "http"},
        {ZQUserManager::Teacher, 4, "T", "https"},
    };
    ZQRoomOutsideMvpHelper probe(&browser, manager, route, env.user);
    probe.start();
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        env.user.setUserType(c.userType);
        if (c.line)
            route.switchRoute(c.line);
        manager.tick();
        ++sent;
        // The requests add up over the rows, so after the third row each cloud must have seen
        // exactly 3. The newest body is then the one to compare.
        ASSERT_TRUE(waitFor([&] {
            return ali.requestsTo(ProbeApi::OuterProbePath).size() == sent &&
                   tencent.requestsTo(ProbeApi::OuterProbePath).size() == sent;
        }));
        // Let both exchanges close before the next tick.
        ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
        for (const LocalPlatform* cloud : {&ali, &tencent}) {
            const QJsonObject body = bodies(*cloud, ProbeApi::OuterProbePath).last();
            // The whole object is compared, so an extra key fails too. There is no currentServer
            // here, since no reply has asked for a switch.
            EXPECT_EQ(body, (QJsonObject{{"accountId", 4242},
                                         {"clientType", c.clientType},
                                         {"mvpUrl", "https://www.main.test/student/home?x=1"},
                                         {"protocol", c.protocol}}));
            EXPECT_TRUE(body.value("accountId").isDouble());
        }
    }
}

TEST_F(ProbeFixture, InsideBodyAndNoUrlWhenTheBrowserShowsNone) {
    // The browser is on the heap so that it can be destroyed below while the probe goes on
    // polling.
    auto view = std::make_unique<FakeBrowser>();
    ZQRoomInsideMvpHelper probe(view.get(), manager, route, env.user);
    probe.start();
    manager.tick();
    ASSERT_TRUE(waitFor([&] { return ali.requestsTo(ProbeApi::InnerProbePath).size() == 1; }));
    // With no address to report the key is left out altogether. An empty string under that key
    // would fail this comparison.
    EXPECT_EQ(bodies(ali, ProbeApi::InnerProbePath).last(), (QJsonObject{{"accountId", 4242}}));

    view->shown = QUrl("https://class.main.test/classroom.html?classroom_id=9");
    ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
    manager.tick();
    ASSERT_TRUE(waitFor([&] { return ali.requestsTo(ProbeApi::InnerProbePath).size() == 2; }));
    // The inside probe sends the address as mvpProtocol, where the outside probe uses mvpUrl, and
    // it adds neither clientType nor protocol.
    EXPECT_EQ(bodies(ali, ProbeApi::InnerProbePath).last(),
              (QJsonObject{{"accountId", 4242},
                           {"mvpProtocol", "https://class.main.test/classroom.html?classroom_id=9"}}));

    view.reset(); // the browser is gone
    ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
    manager.tick();
    ASSERT_TRUE(waitFor([&] { return ali.requestsTo(ProbeApi::InnerProbePath).size() == 3; }));
    // With the browser destroyed the probe still sends, and the body is the same as when no page
    // was shown.
    EXPECT_EQ(bodies(ali, ProbeApi::InnerProbePath).last(), (QJsonObject{{"accountId", 4242}}));
}

TEST_F(ProbeFixture, SwitchRepliesLoadAndFreezeTheLine) {
    // The last three columns are separate because a reply can act in part. A truthy needSwitch
    // stores the data even when there is no URL, while the freeze needs some text in the URL field
    // the probe reads. The number 1 and the text "true" count as true as well.
    const struct {
        const char* name;
        bool inside;
        const char* reply;
        bool infoChanged;
        const char* loaded; // empty: nothing loaded
        bool frozen;
    } cases[] = {
        {"outside switch", false,
         R"({"code":200,"data":{"needSwitch":true,"mvpUrl":"https://edge.test/a?b=1","currentServer":"s1"}})",
         true, "https://edge.test/a?b=1", true},
        {"inside switch uses mvpProtocol", true,
         R"({"code":200,"data":{"needSwitch":true,"mvpUrl":"https://wrong.test/","mvpProtocol":"https://edge.test/room"}})",
         true, "https://edge.test/room", true},
        {"inside ignores mvpUrl", true,
         R"({"code":200,"data":{"needSwitch":1,"mvpUrl":"https://edge.test/"}})", true, "", false},
        {"no switch changes nothing", false,
         R"({"code":200,"data":{"needSwitch":false,"mvpUrl":"https://edge.test/"}})", false, "", false},
        {"needSwitch absent", false, R"({"code":200,"data":{"mvpUrl":"https://edge.test/"}})", false, "",
         false},
        {"code 0 is not valid here", false,
         R"({"code":0,"data":{"needSwitch":true,"mvpUrl":"https://edge.test/"}})", false, "", false},
        {"data not an object", false, R"({"code":200,"data":[true]})", false, "", false},
        {"switch without a URL", false, R"({"code":200,"data":{"needSwitch":true,"currentServer":"s2"}})",
         true, "", false},
        {"a text that is no URL: loads nothing, still frozen", false,
         R"({"code":200,"data":{"needSwitch":"true","mvpUrl":"::not a url"}})", true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own route, since a route frozen by one row would stay frozen for the
        // next. The probe is declared after the route and the view, so it is destroyed before
        // them.
        ZQSwitchRoute freshRoute(LineHosts, env.notifications, env.qos);
        FakeBrowser view;
        const QJsonObject reply = QJsonDocument::fromJson(c.reply).object();
        tencentApi.probeAnswer = reply;
        // Only the Tencent cloud gives the reply under test. Ali answers that no switch is needed,
        // so whatever happens comes from one reply and does not depend on which arrives first.
        aliApi.probeAnswer = QJsonObject{{"code", 200}, {"data", QJsonObject{{"needSwitch", false}}}};
        std::unique_ptr<ZQRoomMvpHelper> probe;
        if (c.inside)
            probe = std::make_unique<ZQRoomInsideMvpHelper>(&view, manager, freshRoute, env.user);
        else
            probe = std::make_unique<ZQRoomOutsideMvpHelper>(&view, manager, freshRoute, env.user);
        probe->start();
        // The servers keep the requests of earlier rows. Clearing them lets each row expect
        // exactly one request per cloud.
        tencent.clearRequests();
        ali.clearRequests();
        manager.tick();
        ASSERT_TRUE(waitFor([&] { return tencent.requests().size() == 1 && ali.requests().size() == 1; }));
        // A request that has arrived says nothing about its reply. The checks below need both
        // replies to have been handled, which is when the tasks stop running.
        ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
        EXPECT_EQ(probe->mvpInfo().isEmpty(), !c.infoChanged);
        if (c.infoChanged) {
            // The data object is kept whole, including fields the probe does not act on.
            EXPECT_EQ(probe->mvpInfo(), reply.value("data").toObject());
        }
        if (QByteArray(c.loaded).isEmpty())
            EXPECT_TRUE(view.loaded.isEmpty());
        else
            EXPECT_EQ(view.loaded, QList<QUrl>{QUrl(c.loaded)});
        EXPECT_EQ(freshRoute.isMVPRunning(), c.frozen);

        // Once frozen, a user's line switch does nothing.
        freshRoute.switchRoute(1);
        EXPECT_EQ(freshRoute.currentLine(), c.frozen ? 2 : 1);
    }
}

TEST_F(ProbeFixture, CurrentServerOfTheLastSwitchIsSentBack) {
    // Only Tencent names a server, yet the test looks for it in the body sent to Ali. The two
    // tasks of a probe share the stored info, so a switch from one cloud reaches the other.
    tencentApi.probeAnswer =
        QJsonObject{{"code", 200}, {"data", QJsonObject{{"needSwitch", true}, {"currentServer", "edge-7"}}}};
    {
        // The inner scope ends this probe before the next is made, so the second one registers the
        // same keys with nothing carried over.
        ZQRoomOutsideMvpHelper probe(&browser, manager, route, env.user);
        probe.start();
        manager.tick();
        // The tick must wait until the reply has been stored, because the server name is read when
        // the next body is built.
        ASSERT_TRUE(waitFor([&] { return probe.mvpInfo().contains("currentServer"); }));
        tencentApi.probeAnswer = QJsonObject{{"code", 200}, {"data", QJsonObject{{"needSwitch", false}}}};
        ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
        manager.tick();
        ASSERT_TRUE(waitFor([&] { return ali.requestsTo(ProbeApi::OuterProbePath).size() == 2; }));
        EXPECT_EQ(bodies(ali, ProbeApi::OuterProbePath).last().value("currentServer").toString(), "edge-7");
        // The first request went out before there was any reply to learn a server from.
        EXPECT_FALSE(bodies(ali, ProbeApi::OuterProbePath).first().contains("currentServer"));
        ASSERT_TRUE(waitFor([&] { return exchangesClosed(); }));
    }
    // A new probe starts without it.
    ZQRoomOutsideMvpHelper probe(&browser, manager, route, env.user);
    probe.start();
    manager.tick();
    // The count goes on from the two requests of the first probe, so the third is the new probe's
    // first.
    ASSERT_TRUE(waitFor([&] { return ali.requestsTo(ProbeApi::OuterProbePath).size() == 3; }));
    EXPECT_FALSE(bodies(ali, ProbeApi::OuterProbePath).last().contains("currentServer"));
}

TEST_F(ProbeFixture, NeverTwoExchangesOpenAndLateRepliesAfterStopAreDropped) {
    // The delay keeps both exchanges open while the three ticks below run back to back.
    tencentApi.probeDelayMs = 400;
    aliApi.probeDelayMs = 400;
    tencentApi.probeAnswer = QJsonObject{
        {"code", 200}, {"data", QJsonObject{{"needSwitch", true}, {"mvpUrl", "https://edge.test/"}}}};
    ZQRoomOutsideMvpHelper probe(&browser, manager, route, env.user);
    probe.start();
    manager.tick();
    manager.tick();
    manager.tick();
    ASSERT_TRUE(waitFor([&] { return probes(ProbeApi::OuterProbePath) == 2; }));
    // Three ticks for two clouds would make 6 exchanges if a running task did not skip its tick.
    EXPECT_EQ(exchangesOut(), 2);
    EXPECT_EQ(probes(ProbeApi::OuterProbePath), 2); // the open exchanges skip the ticks
    // The stop comes while both replies are on their way, and Tencent's would load a page and
    // freeze the line if it were still acted on.
    probe.stop();
    // The late replies come and are dropped.
    ASSERT_TRUE(waitFor([&] { return exchangesOut() == 0; }));
    // Each of the three effects of a switch is checked: the page load, the stored info and the
    // frozen line.
    EXPECT_TRUE(browser.loaded.isEmpty());
    EXPECT_TRUE(probe.mvpInfo().isEmpty());
    EXPECT_FALSE(route.isMVPRunning());
    // Closed: resuming sends again at the next tick.
    probe.start();
    manager.tick();
    // Two requests from before the stop and two from this tick. A task still marked as running
    // after its dropped reply would keep this at 2.
    ASSERT_TRUE(waitFor([&] { return probes(ProbeApi::OuterProbePath) == 4; }));
}

TEST_F(ProbeFixture, FreedProbeRemovesOnlyItsOwnTasks) {
    // Both helpers register under the same two inside keys, and the later registration replaces
    // the earlier.
    auto earlier = std::make_unique<ZQRoomInsideMvpHelper>(&browser, manager, route, env.user);
    ZQRoomInsideMvpHelper later(&browser, manager, route, env.user); // takes over both keys
    ASSERT_EQ(manager.task(ZQ_POLLING_ROOM_INSIDE_ALI)->delegate(), &later);
    // The destructor may remove a task only if this helper is still its delegate. Removing by key
    // alone would end the polling of the helper that took over.
    earlier.reset();
    ASSERT_NE(manager.task(ZQ_POLLING_ROOM_INSIDE_ALI), nullptr);
    ASSERT_NE(manager.task(ZQ_POLLING_ROOM_INSIDE_TENCENT), nullptr);
    later.start();
    manager.tick();
    // One request per cloud shows that the remaining tasks still work and are not merely listed.
    ASSERT_TRUE(waitFor([&] { return probes(ProbeApi::InnerProbePath) == 2; }));

    // Its own tasks go with it.
    auto own = std::make_unique<ZQRoomOutsideMvpHelper>(&browser, manager, route, env.user);
    ASSERT_NE(manager.task(ZQ_POLLING_ROOM_OUTSIDE_ALI), nullptr);
    own.reset();
    EXPECT_EQ(manager.task(ZQ_POLLING_ROOM_OUTSIDE_ALI), nullptr);
    EXPECT_EQ(manager.task(ZQ_POLLING_ROOM_OUTSIDE_TENCENT), nullptr);
}
