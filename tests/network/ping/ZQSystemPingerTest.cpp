// Running the real tool (or a stand-in for it) and the arguments it gets.
#include "network/ping/ZQSystemPinger.h"
#include "FakePingTool.h"
#include "TestSupport.h"
#include "network/ping/ZQMacPing.h"
#include "network/ping/ZQPingReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using TestSupport::waitFor;

TEST(SystemPinger, RefusesAnOptionAsHostWithoutRunningAnything) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    QObject context;
    for (const char* host : {"-f", "--help", "host;rm", ""}) {
        // Made anew for each host, so an answer to the previous one cannot pass for this one. The
        // callback writes to it by reference, which is why the loop waits for the answer before
        // the variable goes out of scope.
        std::optional<ZQPingOutput> result;
        ZQPingRequest request;
        request.host = QString::fromUtf8(host);
        pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
        // Even a refusal known at once is delivered later through the event loop, so a caller can
        // finish its own set-up after ping() returns.
        EXPECT_FALSE(result) << "answered from within the call";
        // An assertion and not an expectation, because the next check dereferences the result.
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 2000)) << host;
        // The missing program was never tried: the host was refused first.
        EXPECT_EQ(result->status, ZQPingOutput::Status::InvalidHost) << host;
    }
}

TEST(SystemPinger, MissingToolFailsToStart) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    QObject context;
    std::optional<ZQPingOutput> result;
    // This host passes the check, so the run gets as far as starting the program, unlike the
    // refused hosts above.
    pinger.ping({QStringLiteral("127.0.0.1"), 1, 1000, 0}, &context,
                [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->status, ZQPingOutput::Status::FailedToStart);
}

TEST(SystemPinger, HungToolIsKilledAndGotTheHostAsOneOperand) {
    // Stands in for a ping tool stuck in name resolution; it writes down its arguments.
    QTemporaryDir dir;
    const QString tool = dir.filePath("ping");
    const QString argsFile = dir.filePath("args");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument per line and then replaces its shell with sleep through exec.
    // The kill therefore hits the sleeping process itself; without exec it would end the shell and
    // could leave sleep behind.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexec sleep 60\n").arg(argsFile).toUtf8());
    // Closing flushes the script to disk, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ZQSystemPinger pinger(tool);
    QObject context;
    std::optional<ZQPingOutput> result;
    QElapsedTimer clock;
    clock.start();
    // The values give "-c 1" and "-W 1", the 1000 being milliseconds, and the final 0 leaves out
    // "-i".
    const ZQPingRequest request{QStringLiteral("ep.example"), 1, 1000, 0};
    pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(result->status, ZQPingOutput::Status::Killed);
    // Qt's coarse timers may fire about 5% early, so the lower bound allows 10%. It shows that the
    // tool was left running until its deadline and did not just fail early.
    EXPECT_GE(clock.elapsed(), ZQSystemPinger::deadlineMs(request) * 0.9); // a coarse timer

    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The last line ends in a newline, which would leave an empty string at the end of the split;
    // SkipEmptyParts drops it.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"-c", "1", "-W", "1", "--", "ep.example"}));
}

TEST(SystemPinger, MeasuresLoopbackWithTheRealTool) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<double> delay;
    ZQMacPing::pingWith(*pinger, QStringLiteral("127.0.0.1"), 2000, &context, [&](double d) { delay = d; });
    ASSERT_TRUE(waitFor([&] { return delay.has_value(); }, 15000));
    // meanDelay yields 0.0 when there are fewer than two replies, so the strict bound tells a
    // measured delay from a missing one.
    EXPECT_GT(*delay, 0.0);
    EXPECT_LT(*delay, 1000.0);
}

// The .invalid top-level domain is reserved and never resolves. The test depends on how fast the
// local resolver says so, hence the skip when the run is killed first.
TEST(SystemPinger, UnresolvableNameIsReportedAsSuch) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<ZQPingOutput> result;
    pinger->ping({QStringLiteral("unknown.invalid"), 1, 1000, 0}, &context,
                 [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 30000));
    if (result->status == ZQPingOutput::Status::Killed)
        GTEST_SKIP() << "the resolver did not answer within the run's deadline";
    // Finished means only that the tool ended by itself. That the name did not resolve has to be
    // read from its error text.
    EXPECT_EQ(result->status, ZQPingOutput::Status::Finished);
    EXPECT_TRUE(ZQPingReport::parse(result->standardOutput, result->standardError).unresolvedHost)
        << result->standardError.toStdString();
}

TEST(SystemPinger, DestroyingTheContextDropsTheRun) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    // Lives outside the inner block, so a callback that came after the context's end would still
    // write to a valid variable and be noticed.
    bool called = false;
    {
        QObject context;
        pinger->ping({QStringLiteral("127.0.0.1"), 3, 2000, 0.5}, &context,
                     [&](const ZQPingOutput&) { called = true; });
    }
    // A span longer than the run, in which the dropped run may report nothing.
    QTest::qWait(1500);
    EXPECT_FALSE(called);
}

TEST(PingOutput, ToolArgumentsKeepTheHostAnOperand) {
    // iputils waits in whole seconds, so the measurement's 2000 ms become 2.
    EXPECT_EQ(ZQSystemPinger::arguments(ZQMacPing::request("ep.example", 2000)),
              QStringList({"-c", "3", "-W", "2", "-i", "0.1", "--", "ep.example"}));
    // Only the host and the time-out are set. The "-c 1" and the absence of "-i" in the expected
    // list come from the request's defaults.
    ZQPingRequest probe;
    probe.host = "10.0.0.1";
    probe.timeoutMs = 1000;
    EXPECT_EQ(ZQSystemPinger::arguments(probe), QStringList({"-c", "1", "-W", "1", "--", "10.0.0.1"}));
    // A part of a second rounds up: 1500 ms becomes 2, where cutting off would give 1 and end the
    // wait before the requested time. mid(2, 2) picks "-W" and its value.
    probe.timeoutMs = 1500;
    EXPECT_EQ(ZQSystemPinger::arguments(probe).mid(2, 2), QStringList({"-W", "2"}));
    // A time-out of zero still asks for one second, the smallest wait passed to the tool.
    probe.timeoutMs = 0;
    EXPECT_EQ(ZQSystemPinger::arguments(probe).mid(2, 2), QStringList({"-W", "1"}));
}

// Runs each case through pingAndWait and then through ping with a callback, and expects equal
// status, exit code and output. A change to how one of them starts, refuses or ends a run must be
// matched in the other.
TEST(SystemPinger, WaitingRunEndsAsTheEventDrivenRunDoes) {
    // The caller's own locale never reaches the tool: the parsers read its English.
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    const struct {
        const char* name;
        QString then; // what the stand-in does after printing its arguments
        bool missingTool;
        const char* host;
        ZQPingOutput::Status status;
        // The tool's own code when it ran to its end. It is -1 when no process ran, so 1 for
        // silence and 2 for an error stay distinct from a refusal or a missing tool.
        int exitCode;
    } cases[] = {
        {"answered", FakePingTool::reply("10.0.0.1", 1, "0.5"), false, "10.0.0.1",
         ZQPingOutput::Status::Finished, 0},
        {"silent", "exit 1", false, "10.0.0.1", ZQPingOutput::Status::Finished, 1},
        {"error", "echo 'ping: connect: Network is unreachable' >&2; exit 2", false, "10.0.0.1",
         ZQPingOutput::Status::Finished, 2},
        {"refused host", "", false, "-f", ZQPingOutput::Status::InvalidHost, -1},
        {"no tool", "", true, "10.0.0.1", ZQPingOutput::Status::FailedToStart, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePingTool tool(c.then);
        ZQSystemPinger pinger(c.missingTool ? QStringLiteral("/nonexistent/ping") : tool.path());
        const ZQPingRequest request{QString::fromLatin1(c.host), 1, 1000, 0};

        const ZQPingOutput waited = pinger.pingAndWait(request);
        QObject context;
        std::optional<ZQPingOutput> driven;
        pinger.ping(request, &context, [&](const ZQPingOutput& out) { driven = out; });
        ASSERT_TRUE(waitFor([&] { return driven.has_value(); }, 5000));

        EXPECT_EQ(waited.status, c.status);
        EXPECT_EQ(waited.exitCode, c.exitCode);
        // Compared with the other run and not with the table, as the texts have no expected value
        // there.
        EXPECT_EQ(driven->status, waited.status);
        EXPECT_EQ(driven->exitCode, waited.exitCode);
        EXPECT_EQ(driven->standardOutput, waited.standardOutput);
        EXPECT_EQ(driven->standardError, waited.standardError);
        if (c.status == ZQPingOutput::Status::Finished) {
            EXPECT_TRUE(waited.standardOutput.startsWith("LC_ALL=C\n"))
                << waited.standardOutput.toStdString();
            EXPECT_EQ(FakePingTool::arguments(waited.standardOutput), ZQSystemPinger::arguments(request));
        } else {
            EXPECT_TRUE(waited.standardOutput.isEmpty());
        }
    }
    qputenv("LC_ALL", locale);
}

TEST(SystemPinger, WaitingRunKillsAHungToolAndKeepsWhatItPrinted) {
    FakePingTool tool("exec sleep 60");
    const ZQPingRequest request{QStringLiteral("ep.example"), 1, 1000, 0};
    QElapsedTimer clock;
    clock.start();
    // The pinger is a temporary that lives until the end of this statement. That is enough,
    // because pingAndWait returns only once the run is over.
    const ZQPingOutput output = ZQSystemPinger(tool.path()).pingAndWait(request);
    EXPECT_EQ(output.status, ZQPingOutput::Status::Killed);
    EXPECT_GE(clock.elapsed(), ZQSystemPinger::deadlineMs(request) * 0.9);
    EXPECT_EQ(FakePingTool::arguments(output.standardOutput),
              QStringList({"-c", "1", "-W", "1", "--", "ep.example"}));
}

// A refusal starts no process and reaches the context as a queued call, so its drop needs a test
// apart from that of a running tool.
TEST(SystemPinger, RefusalForAContextGoneBeforeItIsDeliveredIsDropped) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    bool called = false;
    {
        QObject context;
        pinger.ping({QStringLiteral("-f"), 1, 1000, 0}, &context,
                    [&](const ZQPingOutput&) { called = true; });
    }
    // The refusal, queued for the context, went with it.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_FALSE(called);
}
