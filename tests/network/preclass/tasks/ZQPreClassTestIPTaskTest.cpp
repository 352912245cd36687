// The IP task: the two addresses of the echo page, and the empty texts of
// every way the page can fail.
#include "network/preclass/tasks/ZQPreClassTestIPTask.h"
#include "PreClassTestSupport.h"

namespace {

using IPTask = PreClassFixture;

// Checks the IP task at two levels: the static resultForBody on page texts alone, then the whole
// task against the local echo page, first answering and then failing in several ways. addresses
// builds the expected map; both keys are in it even on failure, with empty texts for values. The
// failure rows tell apart the request's own time-out from the task's, which runs on a hand-driven
// clock.
QVariantMap addresses(const char* ip, const char* dns) {
    return {{"ip", ip}, {"dns", dns}};
}

TEST(IPTaskBody, TakesTheTextBetweenEachMarkerAndTheNextLineBreak) {
    // The two lines may come in either order, but they are not equal: without the client line the
    // resolver's address is still given, while without the resolver line both are empty. Bytes
    // that are not UTF-8 empty both as well, even after two complete lines.
    const struct {
        const char* name;
        QByteArray body;
        QVariantMap result;
    } cases[] = {
        {"echo page", PreClassServices::echoBody("203.0.113.7", "198.51.100.53"),
         addresses("203.0.113.7", "198.51.100.53")},
        {"resolver before client, blanks and line ends around",
         "<b>DNS IP:</b>\n 10.0.0.53\t<br/><b>Client IP:</b>  10.0.0.7 \r\n<br/>",
         addresses("10.0.0.7", "10.0.0.53")},
        {"no client line", "<b>DNS IP:</b>10.0.0.53<br/>", addresses("", "10.0.0.53")},
        {"client line without its break", "<b>DNS IP:</b>10.0.0.53<br/><b>Client IP:</b>10.0.0.7",
         addresses("", "10.0.0.53")},
        {"no resolver line", "<b>Client IP:</b>10.0.0.7<br/>", addresses("", "")},
        {"not UTF-8", "<b>Client IP:</b>10.0.0.7<br/><b>DNS IP:</b>10.0.0.53<br/>\xff\xfe",
         addresses("", "")},
        {"empty", "", addresses("", "")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQPreClassTestIPTask::resultForBody(c.body), c.result) << c.name;
}

TEST_F(IPTask, AsksTheConfiguredEchoPage) {
    ZQPreClassTestIPTask task;
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(task.resultInfoDict(), addresses("203.0.113.7", "198.51.100.53"));
    EXPECT_EQ(platform.requestsTo(PreClassServices::EchoPath).size(), 1);
    // The completion must come later, not from within the start call.
    EXPECT_FALSE(run.duringStart);
}

TEST_F(IPTask, EveryFailureGivesEmptyAddressesAndEndsTheTask) {
    const struct {
        const char* name;
        PlatformResponse answer;
        int timeoutMs;
        int requestTimeoutMs;
        bool timedOut;
    } cases[] = {
        {"not found", PlatformResponse::json(R"({"code":404})", 404), 5000, 5000, false},
        {"not UTF-8", PlatformResponse::json("<b>DNS IP:</b>\xff<br/>"), 5000, 5000, false},
        // A silent page ends by the request's own time-out...
        {"silent page, request time-out", silentAnswer(), 5000, 150, false},
        // ...or, when that is longer, at the task's.
        {"silent page, task time-out", silentAnswer(), 150, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.echoPage = c.answer;
        // Only the task's time-out hangs on these timers. The row that ends by the request's
        // time-out finishes without their being advanced.
        ManualTimerSource timers;
        ZQPreClassTestIPTask task(ZQPreClassTestIPTask::configuredEchoPage(), c.timeoutMs, c.requestTimeoutMs,
                                  nullptr, timers);
        TaskRun run;
        run.start(task);
        // Reaches the task's 150 ms at once, with the request's 5000 still far off.
        if (c.timedOut)
            timers.advance(c.timeoutMs);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(task.resultInfoDict(), addresses("", ""));
        EXPECT_EQ(task.hasTimedOut(), c.timedOut);
        // The task's time-out passes without a second completion.
        timers.advance(c.timeoutMs);
        // Lets queued calls run first, so that a second completion would already be counted below.
        ASSERT_TRUE(TestSupport::waitForQueuedCalls());
        EXPECT_EQ(run.completions, 1);
    }
}

} // namespace
