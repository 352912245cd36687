// Which hosts may reach the ping tool, running the real tool, and one endpoint measurement.
#include "FakePinger.h"
#include "TestSupport.h"
#include "network/ping/ZQEpSimplePing.h"
#include "network/ping/ZQMacPing.h"
#include "network/ping/ZQPingHost.h"
#include "network/ping/ZQPingReport.h"
#include "network/ping/ZQSystemPinger.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

// The refused hosts cover leading dashes, which a tool would read as options, shell characters,
// white space, empty labels, labels that begin or end with a dash, and an address with a zone. One
// trailing dot is accepted, as in a fully qualified name, but a dot alone is not.
TEST(PingHost, OnlyHostNamesAndAddressesAreAccepted) {
    const struct {
        const char* host;
        bool valid;
    } cases[] = {
        {"-f", false},
        {"--help", false},
        {"-c1000", false},
        {"a b", false},
        {"host;rm", false},
        {"host;rm -rf ~", false},
        {"$(reboot)", false},
        {"`id`", false},
        {"host\nother", false},
        {" 127.0.0.1", false},
        {"", false},
        {".", false},
        {"a..b", false},
        {"-lead.example", false},
        {"trail-.example", false},
        {"ep.example/path", false},
        {"user@ep.example", false},
        {"fe80::1%eth0", false},
        {"例子.example", false},
        {"localhost", true},
        {"www.tandeo.example", true},
        {"www.tandeo.example.", true},
        {"ep-01.cn.example", true},
        {"a-b_c.example", true},
        {"127.0.0.1", true},
        {"8.8.8.8", true},
        {"::1", true},
        {"2001:db8::8a2e:370:7334", true},
        {"::ffff:192.0.2.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQPingHost::isValid(QString::fromUtf8(c.host)), c.valid) << c.host;
    // DNS allows a label at most 63 characters, so 64 is the first length refused and 63 the last
    // one accepted.
    EXPECT_FALSE(ZQPingHost::isValid(QString(64, 'a') + ".example"));
    EXPECT_TRUE(ZQPingHost::isValid(QString(63, 'a') + ".example"));
}

// The tool's path does not exist, so a host that got past the check would end as FailedToStart
// instead of InvalidHost. That difference shows where the run stopped.
TEST(SystemPinger, RefusesAnOptionAsHostWithoutRunningAnything) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    QObject context;
    for (const char* host : {"-f", "--help", "host;rm", ""}) {
        std::optional<ZQPingOutput> result;
        ZQPingRequest request;
        request.host = QString::fromUtf8(host);
        pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
        // Even an immediate refusal is delivered through the event loop, so a caller can finish
        // its own set-up before the handler runs.
        EXPECT_FALSE(result) << "answered from within the call";
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 2000)) << host;
        // The missing program was never tried: the host was refused first.
        EXPECT_EQ(result->status, ZQPingOutput::InvalidHost) << host;
    }
}

// The counterpart to the refused hosts: this host is valid, so the run gets as far as starting the
// program, and the failure still reaches the handler as a result.
TEST(SystemPinger, MissingToolFailsToStart) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    QObject context;
    std::optional<ZQPingOutput> result;
    pinger.ping({QStringLiteral("127.0.0.1"), 1, 1000, 0}, &context,
                [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->status, ZQPingOutput::FailedToStart);
}

TEST(SystemPinger, HungToolIsKilledAndGotTheHostAsOneOperand) {
    // Stands in for a ping tool stuck in name resolution; it writes down its arguments.
    QTemporaryDir dir;
    const QString tool = dir.filePath("ping");
    const QString argsFile = dir.filePath("args");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument per line and then lets exec replace the shell with sleep, so
    // killing the started process ends the sleep too and leaves no child behind.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexec sleep 60\n").arg(argsFile).toUtf8());
    // Closing writes the buffered text to disk before the pinger runs the file.
    script.close();
    // Without the owner's execute permission the script could not be started, and the run would
    // end as FailedToStart.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ZQSystemPinger pinger(tool);
    QObject context;
    std::optional<ZQPingOutput> result;
    QElapsedTimer clock;
    clock.start();
    const ZQPingRequest request{QStringLiteral("ep.example"), 1, 1000, 0};
    pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
    // The sleep lasts 60 s and this wait 20 s, so a result in time can only come from the pinger's
    // own deadline.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(result->status, ZQPingOutput::Killed);
    // Coarse Qt timers may fire up to 5% early, so the full deadline would be too strict a lower
    // bound.
    EXPECT_GE(clock.elapsed(), ZQSystemPinger::deadlineMs(request) * 0.9); // a coarse timer

    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The 1000 ms time-out reaches the tool as -W 1, in whole seconds, and the last field's 0 adds
    // no argument. The host comes after --, which ends the options, so it can only be read as an
    // operand.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"-c", "1", "-W", "1", "--", "ep.example"}));
}

TEST(SystemPinger, MeasuresLoopbackWithTheRealTool) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<double> delay;
    ZQMacPing::pingWith(*pinger, QStringLiteral("127.0.0.1"), 2000, &context, [&](double d) { delay = d; });
    ASSERT_TRUE(waitFor([&] { return delay.has_value(); }, 15000));
    // Zero is what ZQMacPing::meanDelay gives for output without enough replies, so a real
    // measurement must lie above it.
    EXPECT_GT(*delay, 0.0);
    EXPECT_LT(*delay, 1000.0);
}

// The .invalid domain is reserved and never resolves, so the name fails on any network with a
// working resolver.
TEST(SystemPinger, UnresolvableNameIsReportedAsSuch) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<ZQPingOutput> result;
    pinger->ping({QStringLiteral("unknown.invalid"), 1, 1000, 0}, &context,
                 [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 30000));
    if (result->status == ZQPingOutput::Killed)
        GTEST_SKIP() << "the resolver did not answer within the run's deadline";
    // The tool ran to its end, so the run counts as Finished although the lookup failed; the
    // reason is found only by parsing its text.
    EXPECT_EQ(result->status, ZQPingOutput::Finished);
    EXPECT_TRUE(ZQPingReport::parse(result->standardOutput, result->standardError).unresolvedHost)
        << result->standardError.toStdString();
}

TEST(SystemPinger, DestroyingTheContextDropsTheRun) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    bool called = false;
    {
        // Only the context dies at the end of this block. The pinger and the flag live on, so a
        // late call would be seen, and nothing but the lost context can hold it back.
        QObject context;
        pinger->ping({QStringLiteral("127.0.0.1"), 3, 2000, 0.5}, &context,
                     [&](const ZQPingOutput&) { called = true; });
    }
    QTest::qWait(1500);
    EXPECT_FALSE(called);
}

namespace {
// The two output fields name fixture files that pingFixture() turns into text, not the text
// itself.
struct SimplePingCase {
    const char* name;
    const char* standardOutput;
    const char* standardError;
    bool success;
    double delay;
};
class SimplePing : public ::testing::TestWithParam<SimplePingCase> {};
} // namespace

TEST_P(SimplePing, ReportsOnceOnTheCallingThread) {
    const SimplePingCase& c = GetParam();
    auto pinger = std::make_shared<FakePinger>([&](const ZQPingRequest&) {
        return FakePinger::output(pingFixture(c.standardOutput), pingFixture(c.standardError));
    });
    int calls = 0;
    ZQEpSimplePing ping(
        QStringLiteral("ep.example"), 2.0,
        [&](ZQEpSimplePing* p) {
            ++calls;
            EXPECT_EQ(p->thread(), QThread::currentThread());
        },
        pinger);
    // Until a result arrives the delay is the largest double, so an unfinished ping never looks
    // fast.
    EXPECT_EQ(ping.delay(), DBL_MAX);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }, 2000));
    // Gives a second, unwanted call time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ping.success(), c.success);
    // A failed ping must keep DBL_MAX exactly, hence the zero tolerance. A success may differ
    // slightly through float rounding: the two replies of 0.053 and 0.129 average about 0.091.
    EXPECT_NEAR(ping.delay(), c.delay, c.success ? 1e-6 : 0.0);
    // Whatever the caller's time-out, the tool waits 2000 ms for three echoes.
    ASSERT_EQ(pinger->calls().size(), 1);
    EXPECT_EQ(pinger->calls()[0].request.timeoutMs, 2000);
    EXPECT_EQ(pinger->calls()[0].request.count, 3);
    EXPECT_EQ(pinger->calls()[0].request.host, "ep.example");
}

// One reply is not enough for success: OneAnswer expects the same result as silence or an unknown
// host. The names become part of the test names, so they hold letters only.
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
    // Stopped before the event loop has run, so the answer is still to come when the handler is
    // dropped.
    ping.stop();
    QTest::qWait(300);
    EXPECT_EQ(calls, 0);
}

// A refused host still brings one call, with the values of a host that never answered, so the
// owner needs no separate path for it.
TEST(SimplePing, RefusedHostIsAFailedMeasurement) {
    int calls = 0;
    ZQEpSimplePing ping(
        QStringLiteral("-f"), 2.0, [&](ZQEpSimplePing*) { ++calls; },
        std::make_shared<ZQSystemPinger>(QStringLiteral("/nonexistent/ping")));
    ASSERT_TRUE(waitFor([&] { return calls == 1; }, 2000));
    EXPECT_FALSE(ping.success());
    EXPECT_EQ(ping.delay(), DBL_MAX);
}
