// One endpoint measurement.
#include "network/ping/ZQEpSimplePing.h"
#include "FakePinger.h"
#include "TestSupport.h"
#include "network/ping/ZQSystemPinger.h"

#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {
// The expected outcome stands beside the names of the fixtures that stand in for the tool's two
// output streams.
struct SimplePingCase {
    const char* name;
    const char* standardOutput;
    const char* standardError;
    bool success;
    double delay;
};
class SimplePing : public ::testing::TestWithParam<SimplePingCase> {};
} // namespace

// The handler must run once, on the thread that owns the ping. Each case feeds the tool's text
// through the fake pinger, so parsing and judging are exercised without a network.
TEST_P(SimplePing, ReportsOnceOnTheCallingThread) {
    const SimplePingCase& c = GetParam();
    auto pinger = std::make_shared<FakePinger>([&](const ZQPingRequest&) {
        return FakePinger::output(pingFixture(c.standardOutput), pingFixture(c.standardError));
    });
    // Declared before the ping, because the handler keeps a reference to it.
    int calls = 0;
    ZQEpSimplePing ping(
        QStringLiteral("ep.example"), 2.0,
        [&](ZQEpSimplePing* p) {
            ++calls;
            EXPECT_EQ(p->thread(), QThread::currentThread());
        },
        pinger);
    // No event has been processed yet, so this is the starting value, the same one a failure
    // leaves behind.
    EXPECT_EQ(ping.delay(), DBL_MAX);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }, 2000));
    // The tool's one answer has been handed over: nothing more is on its way.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ping.success(), c.success);
    // With success false the tolerance is 0.0, so only DBL_MAX itself passes. With success true it
    // covers the float arithmetic behind 0.091.
    EXPECT_NEAR(ping.delay(), c.delay, c.success ? 1e-6 : 0.0);
    // Whatever the caller's time-out, the tool waits 2000 ms for three echoes.
    ASSERT_EQ(pinger->calls().size(), 1);
    EXPECT_EQ(pinger->calls()[0].request.timeoutMs, 2000);
    EXPECT_EQ(pinger->calls()[0].request.count, 3);
    EXPECT_EQ(pinger->calls()[0].request.host, "ep.example");
}

// Answered has two replies and succeeds, while OneAnswer fails, so these cases mark the boundary
// between one reply and two.
INSTANTIATE_TEST_SUITE_P(
    Measurements, SimplePing,
    ::testing::Values(SimplePingCase{"Answered", "ipv6-two-replies.out", "", true, (0.053f + 0.129f) / 2.0},
                      SimplePingCase{"OneAnswer", "one-reply.out", "", false, DBL_MAX},
                      SimplePingCase{"Silent", "no-reply-three.out", "", false, DBL_MAX},
                      SimplePingCase{"UnknownHost", "", "unknown-host.err", false, DBL_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimplePing, StopDropsTheHandler) {
    auto pinger = std::make_shared<FakePinger>(
        [](const ZQPingRequest&) { return FakePinger::output(pingFixture("loopback-three-replies.out")); },
        100);
    int calls = 0;
    ZQEpSimplePing ping(
        QStringLiteral("ep.example"), 2.0, [&](ZQEpSimplePing*) { ++calls; }, pinger);
    // Comes while the answer is outstanding, as no event has been processed since the ping was
    // built.
    ping.stop();
    // A span longer than the answer takes, in which the stopped ping may report nothing.
    QTest::qWait(300);
    EXPECT_EQ(calls, 0);
}

// The real pinger refuses "-f" as a host, and the measurement passes this on as one ordinary
// failure.
TEST(SimplePing, RefusedHostIsAFailedMeasurement) {
    int calls = 0;
    ZQEpSimplePing ping(
        QStringLiteral("-f"), 2.0, [&](ZQEpSimplePing*) { ++calls; },
        std::make_shared<ZQSystemPinger>(QStringLiteral("/nonexistent/ping")));
    ASSERT_TRUE(waitFor([&] { return calls == 1; }, 2000));
    EXPECT_FALSE(ping.success());
    EXPECT_EQ(ping.delay(), DBL_MAX);
}
