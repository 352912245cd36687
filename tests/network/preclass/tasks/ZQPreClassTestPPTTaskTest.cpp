// The courseware task: the courseware host's mean reply time in whole
// milliseconds, and what an address without a host or a silent host gives.
#include "network/preclass/tasks/ZQPreClassTestPPTTask.h"
#include "PreClassTestSupport.h"

namespace {

using PPTTask = PreClassFixture;

// Runs the courseware task with a scripted pinger in place of the network. The task takes the host
// from the courseware address, pings it and turns the mean into a check flag and a delay text. The
// table covers replies, lost replies and addresses without a host; the second test steps a manual
// clock to the exact moment of the time-out.
TEST_F(PPTTask, ReportsTheMeanReplyTimeInWholeMilliseconds) {
    // The delay is cut, not rounded, so 20.9 gives 20ms. The check is "true" from one whole
    // millisecond up: 1.0 passes and 0.9 does not.
    const struct {
        const char* url;
        double delayMs; // below 0: no reply
        const char* check;
        const char* delay;
        bool pinged;
    } cases[] = {
        {"https://courseware.test/lesson/1.html", 20.9, "true", "20ms", true},
        {"http://courseware.test:8080/ppt?id=3", 1.0, "true", "1ms", true},
        // Three replies summing under 3 ms: a mean under 1 ms, cut to 0.
        {"https://courseware.test/x", 0.9, "false", "0ms", true},
        {"https://courseware.test/x", -1, "false", "0ms", true},
        {"", 20, "false", "0ms", false},
        {"courseware.test/lesson/1.html", 20, "false", "0ms", false}, // no scheme, so no host
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto scripted = std::make_shared<ScriptedPinger>();
        scripted->set("courseware.test", {c.delayMs, 5});
        ZQPreClassTestPPTTask task(c.url, scripted);
        TaskRun run;
        run.start(task);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(task.resultInfoDict(), (QVariantMap{{"pptCheck", c.check}, {"pptDelay", c.delay}}));
        EXPECT_EQ(run.completions, 1);
        EXPECT_FALSE(run.duringStart);
        EXPECT_TRUE(run.onMainThread);
        // An assertion that stops the test, since first() below needs a request to be there.
        // Without a host nothing is pinged, yet the task still completes.
        ASSERT_EQ(scripted->runs(), c.pinged ? 1 : 0);
        if (c.pinged) {
            const ZQPingRequest request = scripted->requests().first();
            EXPECT_EQ(request.host, "courseware.test");
            EXPECT_EQ(request.timeoutMs, 2000);
            EXPECT_EQ(request.count, 3);
        }
    }
}

TEST_F(PPTTask, AHostThatNeverAnswersEndsAtTheTimeOutAsNoAnswer) {
    // The second -1 keeps the pinger from answering at all, unlike the rows above, where a lost
    // ping is still reported and ends the task.
    pinger->set("courseware.test", {-1, -1});
    ManualTimerSource timers;
    ZQPreClassTestPPTTask task("https://courseware.test/x", pinger, 150, nullptr, timers);
    TaskRun run(timers);
    run.start(task);
    // One millisecond short of the 150: nothing may have completed once the queued calls have run.
    // The next single millisecond ends the task.
    timers.advance(149);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(run.completions, 0);
    timers.advance(1);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(task.hasTimedOut());
    // TaskRun was given the same timers, so this span is manual time and not the time the test
    // really took.
    EXPECT_GE(run.afterMs, 140);
    EXPECT_EQ(task.resultInfoDict(), (QVariantMap{{"pptCheck", "false"}, {"pptDelay", "0ms"}}));
    timers.advance(1000);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(run.completions, 1);
}

} // namespace
