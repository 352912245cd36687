// Choosing the media endpoint for a classroom: the result codes its owner
// sees, from the signal node through the lists, the sweeps and the re-pings,
// and what the platform is told.
#include "network/endpoints/choice/ZQChooseEpManager.h"
#include "ChoiceRun.h"
#include "network/device/ZQDeviceInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

TEST(ChooseEp, ChoosesTheFastestReportsItAndKeepsRePinging) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.pings.set("10.0.0.1", {40});
    run.pings.set("10.0.0.2", {12, 15, 20});
    run.pings.set("10.0.1.1", {1});
    run.start();
    ASSERT_TRUE(waitFor([&] { return run.calls.size() >= 4; }, 5000));

    // Chosen, then every re-ping with its own delay; the endpoint stays.
    const QList<ChoiceRun::Call> calls = run.calls.mid(0, 4);
    const QList<QPair<quint64, double>> expected{{6, 12}, {7, 15}, {7, 20}, {7, 20}};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].code, expected[i].first);
        EXPECT_EQ(calls[i].ep, "10.0.0.2");
        EXPECT_DOUBLE_EQ(calls[i].time, expected[i].second);
        EXPECT_EQ(calls[i].nodeType, 1);
        EXPECT_EQ(calls[i].nodeUrl, run.probes.epListUrl(run.platform));
    }
    EXPECT_EQ(run.manager->epContext()->state(), ZQChooseEpContext::RePingValid);
    EXPECT_TRUE(run.manager->epContext()->success());

    // One terminal report for the room, with the chosen endpoint.
    ASSERT_TRUE(waitFor([&] { return run.terminalReports().size() == 1; }, 3000));
    const PlatformRequest report = run.terminalReports()[0];
    EXPECT_EQ(report.method, "PUT");
    EXPECT_EQ(report.path(), QString(SignalApi::TerminalPath) + "room-77");
    QJsonObject body{{"epNode", "10.0.0.2"}, {"device", "mac"}};
    if (!ZQDeviceInfo::appVersionString().isEmpty())
        body.insert("version", ZQDeviceInfo::appVersionString());
    // The location is unknown on this machine: no nation, no city.
    EXPECT_EQ(QJsonDocument::fromJson(report.body).object(), body);
    EXPECT_EQ(run.listFetches(), 1);
}

TEST(ChooseEp, TeacherTriesTheForeignListFirst) {
    const struct {
        const char* name;
        ZQUserManager::UserType role;
        QString chosen;
    } cases[] = {{"student", ZQUserManager::Student, "10.0.0.2"},
                 {"teacher", ZQUserManager::Teacher, "10.0.1.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceRun run(c.role);
        ASSERT_TRUE(run.started);
        run.pings.set("10.0.0.1", {40});
        run.pings.set("10.0.0.2", {12});
        run.pings.set("10.0.1.1", {300});
        run.start();
        ASSERT_TRUE(waitFor([&] { return !run.calls.isEmpty(); }, 5000));
        EXPECT_EQ(run.calls[0].code, 6u);
        EXPECT_EQ(run.calls[0].ep, c.chosen);
    }
}

TEST(ChooseEp, ThreeBadRePingsInARowChooseAgain) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.probes.epListAnswer = {{"code", 200},
                               {"info", QJsonObject{{"CN", QJsonArray{"10.0.0.1", "10.0.0.2"}}}}};
    run.pings.set("10.0.0.1", {40});
    // Chosen at 12 ms; two failed re-pings and a good one start the count
    // again; then a re-ping over 2000 ms, which calls nobody, and failures
    // from then on, in the next sweep too.
    run.pings.set("10.0.0.2", {12, -1, -1, 30, 2500, -1, -1, -1});
    run.start();

    ASSERT_TRUE(waitFor([&] { return run.calls.size() >= 5; }, 5000));
    const QList<quint64> codes = run.codes().mid(0, 5);
    EXPECT_EQ(codes, (QList<quint64>{6, 7, 4, 6, 7}));
    EXPECT_EQ(run.calls[1].ep, "10.0.0.2");
    EXPECT_DOUBLE_EQ(run.calls[1].time, 30);
    // The report of bad re-pings leaves no endpoint standing.
    EXPECT_EQ(run.calls[2].ep, "");
    EXPECT_EQ(run.calls[2].time, DBL_MAX);
    EXPECT_EQ(run.calls[3].ep, "10.0.0.1");
    EXPECT_DOUBLE_EQ(run.calls[3].time, 40);

    // The new choice is told to the platform, and recorded as a reselection.
    ASSERT_TRUE(waitFor([&] { return run.terminalReports().size() == 2; }, 3000));
    EXPECT_EQ(QJsonDocument::fromJson(run.terminalReports()[1].body).object().value("epNode"), "10.0.0.1");
    EXPECT_EQ(run.qos().of("PING_APP_RESELECT").size(), 1);
    // The lists are not fetched again for it.
    EXPECT_EQ(run.listFetches(), 1);
}

TEST(ChooseEp, FailuresReportTheirCodes) {
    const struct {
        const char* name;
        std::function<void(ChoiceRun&)> arrange;
        std::function<bool(const ChoiceRun&)> enough;
        QList<quint64> codes;
    } cases[] = {
        {"signal node down: once, at the third failure",
         [](ChoiceRun& run) {
             run.signal.nodeStatus = 502;
             run.timings.signalIntervalMs = 20;
         },
         [](const ChoiceRun& run) { return run.signal.polls() >= 6; },
         {1}},
        {"signal node answers a web page: as down",
         [](ChoiceRun& run) {
             run.signal.nodeBody = "<html><body>Bad Gateway</body></html>";
             run.signal.nodeContentType = "text/html";
             run.timings.signalIntervalMs = 20;
         },
         [](const ChoiceRun& run) { return run.signal.polls() >= 6; },
         {1}},
        {"endpoint list down: once, at the third failure",
         [](ChoiceRun& run) { run.probes.epListStatus = 500; },
         [](const ChoiceRun& run) { return run.listFetches() >= 6; },
         {2}},
        {"no endpoint answers: every third sweep",
         [](ChoiceRun&) {},
         [](const ChoiceRun& run) { return run.pings.hosts().size() >= 3 * 7; },
         {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceRun run;
        ASSERT_TRUE(run.started);
        c.arrange(run);
        run.start();
        ASSERT_TRUE(waitFor([&] { return c.enough(run); }, 5000));
        run.manager->stop();
        EXPECT_EQ(run.codes(), c.codes);
        for (const ChoiceRun::Call& call : run.calls) {
            EXPECT_EQ(call.ep, "");
            EXPECT_EQ(call.time, DBL_MAX);
        }
        EXPECT_TRUE(run.terminalReports().isEmpty());
    }
}

TEST(ChooseEp, NewLineAssignmentStartsANewChoice) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.timings.signalIntervalMs = 50;
    run.pings.set("10.0.0.2", {12});
    run.pings.set("10.0.0.1", {40});
    // The node is assigned anew when the test says, at the same list URL.
    bool reassigned = false;
    run.signal.nextAnswer = [&](int) {
        QJsonObject answer = run.signal.answer();
        answer["modifyTime"] = reassigned ? 200 : 100;
        return PlatformResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    };
    run.start();
    ASSERT_TRUE(waitFor([&] { return run.codes().contains(6); }, 5000));
    const QPointer<ZQChooseEpContext> first = run.manager->epContext();
    // Polls with the same answer keep the choice.
    const int polls = run.signal.polls();
    ASSERT_TRUE(waitFor([&] { return run.signal.polls() >= polls + 2; }, 3000));
    EXPECT_EQ(run.manager->epContext(), first);
    EXPECT_EQ(run.listFetches(), 1);

    reassigned = true;
    ASSERT_TRUE(waitFor([&] { return run.codes().count(6) == 2; }, 5000));
    // One more choice, from its own list fetch, told to the platform again.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(run.listFetches(), 2);
    ASSERT_TRUE(waitFor([&] { return run.terminalReports().size() == 2; }, 3000));
    const QPointer<ZQChooseEpContext> second = run.manager->epContext();
    const int later = run.signal.polls();
    ASSERT_TRUE(waitFor([&] { return run.signal.polls() >= later + 2; }, 3000));
    EXPECT_EQ(run.manager->epContext(), second);
    EXPECT_EQ(run.listFetches(), 2);
    EXPECT_EQ(run.qos().of("network:initForSwitch").size(), 2);
}

TEST(ChooseEp, EngineChangeCallsWithTheStandingCode) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.timings.signalIntervalMs = 50;
    run.timings.rePingIntervalMs = 60000;
    run.pings.set("10.0.0.2", {12});
    // Both engine kinds start as the other engine, so a first answer naming
    // Tencent is a change.
    QString sdk = "TENCENT";
    run.signal.nextAnswer = [&](int) {
        QJsonObject answer = run.signal.answer();
        answer["sdkType"] = sdk;
        return PlatformResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    };
    run.start();
    // The change before anything was chosen, the choice and its first re-ping;
    // polls with the same engine call nobody.
    ASSERT_TRUE(waitFor([&] { return run.calls.size() == 3; }, 5000));
    const int polls = run.signal.polls();
    ASSERT_TRUE(waitFor([&] { return run.signal.polls() >= polls + 2; }, 3000));
    EXPECT_EQ(run.codes(), (QList<quint64>{0, 6, 7}));
    EXPECT_EQ(run.calls[0].ep, "");

    // The change back comes with the code that stands.
    sdk = "AGORA";
    ASSERT_TRUE(waitFor([&] { return run.calls.size() == 4; }, 3000));
    EXPECT_EQ(run.calls[3].code, 7u);
    EXPECT_EQ(run.calls[3].ep, "10.0.0.2");
    EXPECT_DOUBLE_EQ(run.calls[3].time, 12);
    const int later = run.signal.polls();
    ASSERT_TRUE(waitFor([&] { return run.signal.polls() >= later + 2; }, 3000));
    EXPECT_EQ(run.calls.size(), 4);
}

TEST(ChooseEp, UnusableListsAreSkippedUntilTheNextPoll) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.timings.signalIntervalMs = 120;
    run.probes.epListAnswer = {{"code", 200},
                               {"info", QJsonObject{{"CN", QJsonArray{}}, {"FGN", QJsonArray{}}}}};
    run.pings.set("10.0.0.2", {12});
    run.start();
    ASSERT_TRUE(waitFor([&] { return run.listFetches() == 1; }, 3000));
    ASSERT_TRUE(waitFor([&] { return run.state() == ZQChooseEpContext::EpListFailed; }));

    // Only the next poll asks for the list again; entries that are no host
    // name or address are left out, and the rest is pinged.
    QList<int> pollsAtFetch;
    QObject::connect(&run.platform, &LocalPlatform::requestReceived, [&](const PlatformRequest& request) {
        if (request.path() == ProbeApi::EpListPath)
            pollsAtFetch << run.signal.polls();
    });
    run.probes.epListAnswer = {{"code", 200},
                               {"info", QJsonObject{{"CN", QJsonArray{"-oProxyCommand=touch x",
                                                                      "10.0.0.1;reboot", "a..b", "10.0.0.2"}},
                                                    {"FGN", QJsonArray{"$(id)"}}}}};
    EXPECT_TRUE(run.calls.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !run.calls.isEmpty(); }, 3000));
    ASSERT_EQ(pollsAtFetch.size(), 1);
    EXPECT_EQ(pollsAtFetch[0], 2);
    EXPECT_EQ(run.listFetches(), 2);
    EXPECT_EQ(run.calls[0].code, 6u);
    EXPECT_EQ(run.calls[0].ep, "10.0.0.2");
    EXPECT_EQ(run.manager->epContext()->epList(), QStringList{"10.0.0.2"});
    EXPECT_TRUE(run.manager->epContext()->optionList().isEmpty());

    // Once chosen, later polls leave the lists alone.
    const int polls = run.signal.polls();
    ASSERT_TRUE(waitFor([&] { return run.signal.polls() >= polls + 2; }, 3000));
    EXPECT_EQ(run.listFetches(), 2);
    QStringList pinged = run.pings.hosts();
    pinged.removeDuplicates();
    EXPECT_EQ(pinged, QStringList{"10.0.0.2"});
}

TEST(ChooseEp, RestartServesTheNewHandlerAndStopEndsEverything) {
    ChoiceRun run;
    ASSERT_TRUE(run.started);
    run.pings.set("10.0.0.2", {12});
    run.pings.set("10.0.0.1", {40});
    run.start();
    ASSERT_TRUE(waitFor([&] { return !run.calls.isEmpty(); }, 5000));

    QList<quint64> second;
    run.manager->reStartHandler([&](ZQChooseEpManager* m) { second << m->contextType(); });
    const int before = run.calls.size();
    ASSERT_TRUE(waitFor([&] { return second.size() >= 2; }, 5000));
    EXPECT_EQ(run.calls.size(), before);
    EXPECT_EQ(second.mid(0, 2), (QList<quint64>{6, 7}));
    EXPECT_EQ(run.manager->currentRoomId(), "room-77");
    EXPECT_EQ(run.signal.polls(), 2);
    EXPECT_EQ(run.listFetches(), 2);

    ASSERT_TRUE(waitFor([&] { return run.terminalReports().size() == 2; }, 3000));
    run.manager->stop();
    const int pings = run.pings.hosts().size();
    const int requests = run.platform.requests().size();
    const int calls = second.size();
    // A span in which the stopped manager may neither ping nor ask.
    QTest::qWait(200);
    EXPECT_EQ(run.pings.hosts().size(), pings);
    EXPECT_EQ(run.platform.requests().size(), requests);
    EXPECT_EQ(second.size(), calls);
    EXPECT_EQ(run.manager->nodeUrl(), "");
    EXPECT_EQ(run.manager->nodeType(), 0);
    EXPECT_EQ(run.manager->epContext(), nullptr);
    EXPECT_EQ(run.manager->roomSignalTask(), nullptr);
}
