// Pinging endpoint lists: which endpoint a sweep picks, the cap on a sweep's
// length and the pause after a failed sweep.
#include "network/endpoints/ZQEpListPingTask.h"
#include "ManualTimerSource.h"
#include "ProbeFakes.h"
#include "TestSupport.h"
#include "network/ping/ZQSystemPinger.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

namespace {

using Answer = ScriptedPinger::Answer;

// Holds what one ping task needs and notes, at each end of a sweep, the time and whether a report
// was due. Pings are scripted; the cap and the pause run on real time unless a manual source is
// given.
struct SweepRun {
    SweepRun() { env.loginInClassroom(); }
    // The run's cap and pauses move only when the test moves them.
    explicit SweepRun(ManualTimerSource& manual)
        : SweepRun() {
        timers = &manual;
    }

    std::shared_ptr<ScriptedPinger> pinger = std::make_shared<ScriptedPinger>();
    ZQTestEnvironment env;
    RecordedQos qos{env.qos};
    QList<qint64> handledAt;
    QList<bool> needReport;
    // Declared after the pinger, the environment and the lists, so it is destroyed before them and
    // its handler cannot write into a list that has gone.
    std::unique_ptr<ZQEpListPingTask> task;
    // Null means the system timers, in which case handledAt is read from the pinger's clock.
    ManualTimerSource* timers = nullptr;

    void start(const QStringList& priority, const QStringList& option, int capMs, int retryMs) {
        ZQEpListPingTask::Options options;
        options.sweepTimeoutMs = capMs;
        options.retryDelayMs = retryMs;
        // The cast in the last argument gives both arms of the conditional the same base type.
        // Without a manual source the task gets the system one.
        task = std::make_unique<ZQEpListPingTask>(
            priority, option,
            [this](ZQEpListPingTask* t) {
                handledAt << (timers ? timers->now() : pinger->now());
                needReport << t->needReport();
            },
            pinger, env.qos, options, nullptr,
            timers ? static_cast<ZQTimerSource&>(*timers) : ZQTimerSource::system());
    }
};

} // namespace

// The option list counts only when the whole priority list failed: p2 at 900 ms wins over o1 at 2
// ms, but with p1 and p2 both silent the choice falls to o2, whose 20 ms beat the 50 ms of o1.
TEST(EpListPing, PicksTheFastestAnsweringEndpointPriorityFirst) {
    const struct {
        const char* name;
        QList<QPair<QString, double>> priority; // delay < 0: no answer
        QList<QPair<QString, double>> option;
        QString best;
        double bestTime;
    } cases[] = {
        {"fastest of the priority list", {{"p1", 40}, {"p2", 12.5}, {"p3", 30}}, {{"o1", 1}}, "p2", 12.5},
        {"a slow priority endpoint beats a fast option", {{"p1", -1}, {"p2", 900}}, {{"o1", 2}}, "p2", 900},
        {"option list only when no priority endpoint answered",
         {{"p1", -1}, {"p2", -1}},
         {{"o1", 50}, {"o2", 20}},
         "o2",
         20},
        {"empty priority list", {}, {{"o1", 7}}, "o1", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SweepRun run;
        QStringList priority, option;
        for (const auto& [ep, ms] : c.priority) {
            // The first number is the delay the ping reports, negative for a failure; the second
            // is how many milliseconds pass before it reports, where -1 means it never does.
            run.pinger->set(ep, {ms, 5});
            priority << ep;
        }
        for (const auto& [ep, ms] : c.option) {
            run.pinger->set(ep, {ms, 5});
            option << ep;
        }
        // Answers come after 5 ms, far below the 2000 ms cap, so it is the last report that ends
        // the sweep.
        run.start(priority, option, 2000, 60000);
        ASSERT_TRUE(waitFor([&] { return !run.handledAt.isEmpty(); }, 3000));
        EXPECT_TRUE(run.task->success());
        EXPECT_TRUE(run.task->isValid());
        EXPECT_EQ(run.task->bestEp(), c.best);
        EXPECT_DOUBLE_EQ(run.task->bestEpTime(), c.bestTime);
        EXPECT_EQ(run.task->errCount(), 0u);

        // One record lists every ping, priority list first; one names the winner.
        const QList<QVariantMap> tests = run.qos.of("network:initForPingTest");
        ASSERT_EQ(tests.size(), 1);
        const QVariantList pings = tests[0].value("pings").toList();
        ASSERT_EQ(pings.size(), priority.size() + option.size());
        for (int i = 0; i < pings.size(); ++i)
            EXPECT_EQ(pings[i].toMap().value("ep").toString(), (priority + option)[i]);
        const QList<QVariantMap> wins = run.qos.of("network:initForPTSuccessed");
        ASSERT_EQ(wins.size(), 1);
        EXPECT_EQ(wins[0].value("ep").toString(), c.best);
        // The event carries whole milliseconds while bestEpTime keeps the fraction: 12.5 is
        // recorded as 13.
        EXPECT_EQ(wins[0].value("range").toInt(), qRound(c.bestTime));
    }
}

TEST(EpListPing, PingRecordsCarryRoundedRangesAndOutcomes) {
    SweepRun run;
    run.pinger->set("fast", {12.5, 5});
    run.pinger->set("dead", {-1, 5});
    run.start({"fast", "dead"}, {}, 2000, 60000);
    ASSERT_TRUE(waitFor([&] { return !run.handledAt.isEmpty(); }, 3000));
    const QVariantList pings = run.qos.of("network:initForPingTest").value(0).value("pings").toList();
    ASSERT_EQ(pings.size(), 2);
    EXPECT_EQ(pings[0].toMap(),
              (QVariantMap{{"ep", "fast"}, {"range", 13}, {"sub_event", "PING_EP_SUCCESS"}}));
    // A failed ping is recorded with range 0, not with the negative delay that marked the failure.
    EXPECT_EQ(pings[1].toMap(), (QVariantMap{{"ep", "dead"}, {"range", 0}, {"sub_event", "PING_EP_FAIL"}}));
}

TEST(EpListPing, SweepEndsAtTheCapWhenAnEndpointNeverReports) {
    SweepRun run;
    const int capMs = 300;
    run.pinger->set("quick", {25, 10});
    run.pinger->set("hung", {0, -1});
    // The hung endpoint is in the priority list, so quick, though answered after 10 ms, cannot be
    // chosen until the cap at 300 ms settles that no priority endpoint will answer.
    run.start({"hung"}, {"quick"}, capMs, 60000);
    ASSERT_TRUE(waitFor([&] { return !run.handledAt.isEmpty(); }, 3000));
    // Not before the cap (the hung ping is still out), and not much after it.
    EXPECT_GE(run.handledAt[0], capMs - 5);
    EXPECT_LT(run.handledAt[0], capMs + 250);
    EXPECT_TRUE(run.task->success());
    EXPECT_EQ(run.task->bestEp(), "quick");
    EXPECT_FALSE(run.task->sweepRunning());
    EXPECT_EQ(run.pinger->runs(), 2);
}

TEST(EpListPing, SweepEndsBeforeTheCapWhenEveryPingReported) {
    SweepRun run;
    run.pinger->setFallback({30, 20});
    run.start({"a", "b"}, {"c"}, 5000, 60000);
    ASSERT_TRUE(waitFor([&] { return !run.handledAt.isEmpty(); }, 3000));
    // Pings report after 20 ms and the cap is 5000 ms, so an end within the first second can only
    // come from the reports.
    EXPECT_LT(run.handledAt[0], 1000);
    EXPECT_EQ(run.pinger->runs(), 3);
    // No ping may still be counted as outstanding once the sweep has ended.
    EXPECT_EQ(run.task->totalTaskCount(), 0u);
}

TEST(EpListPing, FailedSweepsPauseBeforeTheNextAndReportEveryThird) {
    ManualTimerSource timers;
    SweepRun run(timers);
    run.pinger->setFallback({-1, 0}); // every ping fails at once, as with no ping tool
    const int retryMs = 200;
    run.start({"a", "b"}, {"c"}, 5000, retryMs);
    // A sweep at once, then one per pause, never a tight loop.
    for (int sweeps = 1; sweeps <= 6; ++sweeps) {
        // The sweep has to be over before the clock moves, because the pause is counted from its
        // end; time advanced earlier would not shorten it.
        ASSERT_TRUE(waitFor([&] { return run.handledAt.size() == sweeps; }));
        timers.advance(retryMs - 1);
        // Each sweep pings a, b and c once, so three runs per sweep. At 199 ms the count must not
        // have moved; the last millisecond starts the next sweep.
        EXPECT_EQ(run.pinger->runs(), 3 * sweeps) << "the pause is still running";
        timers.advance(1);
    }
    ASSERT_TRUE(waitFor([&] { return run.handledAt.size() == 7; }));
    EXPECT_GE(run.handledAt.size(), 3);
    EXPECT_LE(run.handledAt.size(), 7);
    EXPECT_EQ(run.pinger->runs(), 3 * run.handledAt.size());
    for (int i = 1; i < run.handledAt.size(); ++i)
        EXPECT_GE(run.handledAt[i] - run.handledAt[i - 1], retryMs - 25) << i;
    // With seven sweeps the flag is set at index 2 and 5, the third and sixth, and clear at the
    // others.
    for (int i = 0; i < run.needReport.size(); ++i)
        EXPECT_EQ(run.needReport[i], (i + 1) % 3 == 0) << i;
    // Integer division: seven failed sweeps give 7 / 3 = 2 failure records.
    EXPECT_EQ(run.qos.of("network:initForPTFailed").size(), run.handledAt.size() / 3);
    EXPECT_FALSE(run.task->isValid());
    // DBL_MAX stands for no answer yet; a 0 here would read as the fastest possible ping.
    EXPECT_EQ(run.task->bestEpTime(), DBL_MAX);
}

// With nothing to ping, no report can end the sweep. The cap does, which keeps empty lists from
// spinning: the second end comes a pause and a further cap later, 100 + 150 = 250 ms, less 10 ms
// of tolerance.
TEST(EpListPing, EmptyListsEndOnlyAtTheCap) {
    SweepRun run;
    run.start({}, {}, 150, 100);
    ASSERT_TRUE(waitFor([&] { return run.handledAt.size() == 2; }, 3000));
    EXPECT_GE(run.handledAt[0], 145);
    EXPECT_GE(run.handledAt[1] - run.handledAt[0], 150 + 100 - 10);
    EXPECT_FALSE(run.task->success());
}

TEST(EpListPing, StoppedTaskSweepsNoMore) {
    ManualTimerSource timers;
    SweepRun run(timers);
    run.pinger->setFallback({-1, 0});
    run.start({"a"}, {}, 5000, 100);
    ASSERT_TRUE(waitFor([&] { return run.handledAt.size() == 1; }, 3000));
    run.task->stop();
    // stop() must take the armed pause out of the timer source, not merely ignore it when it
    // fires.
    EXPECT_EQ(timers.pending(), 0);
    // Four times the 100 ms pause, enough for several sweeps had any been left scheduled.
    timers.advance(400);
    EXPECT_EQ(run.handledAt.size(), 1);
    EXPECT_EQ(run.pinger->runs(), 1);
    EXPECT_EQ(run.task->bestEp(), "");
}

TEST(EpListPing, SweepWithTheRealPingTool) {
    // Loopback answers; an endpoint that reads as an option of the tool is
    // refused before any process runs, and counts as a failed ping.
    auto pinger = std::make_shared<ZQSystemPinger>();
    if (pinger->program().isEmpty())
        GTEST_SKIP() << "no ping tool installed";
    ZQTestEnvironment env;
    env.loginInClassroom();
    RecordedQos qos(env.qos);
    int handled = 0;
    // Declared after handled and the recorder, so the task goes first and its callback never
    // outlives what it captures.
    ZQEpListPingTask task(
        {"-fI127.0.0.1", "127.0.0.1"}, {}, [&](ZQEpListPingTask*) { ++handled; }, pinger, env.qos);
    ASSERT_TRUE(waitFor([&] { return handled == 1; }, 8000));
    EXPECT_TRUE(task.success());
    EXPECT_EQ(task.bestEp(), "127.0.0.1");
    EXPECT_GT(task.bestEpTime(), 0.0);
    EXPECT_LT(task.bestEpTime(), 1000.0);
    const QVariantList pings = qos.of("network:initForPingTest").value(0).value("pings").toList();
    // The refused endpoint keeps its place at the head of the record, so the list still matches
    // the endpoints given.
    ASSERT_EQ(pings.size(), 2);
    EXPECT_EQ(pings[0].toMap().value("sub_event"), "PING_EP_FAIL");
    EXPECT_EQ(pings[1].toMap().value("sub_event"), "PING_EP_SUCCESS");
}
