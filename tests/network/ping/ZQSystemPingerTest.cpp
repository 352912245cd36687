// Running the real tool (or a stand-in for it) and the arguments it gets.
#include "network/ping/ZQSystemPinger.h"
#include "TestSupport.h"
#include "network/ping/ZQMacPing.h"
#include "network/ping/ZQPingReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

TEST(SystemPinger, RefusesAnOptionAsHostWithoutRunningAnything) {
    ZQSystemPinger pinger(QStringLiteral("/nonexistent/ping"));
    QObject context;
    for (const char* host : {"-f", "--help", "host;rm", ""}) {
        std::optional<ZQPingOutput> result;
        ZQPingRequest request;
        request.host = QString::fromUtf8(host);
        pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
        EXPECT_FALSE(result) << "answered from within the call";
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 2000)) << host;
        // The missing program was never tried: the host was refused first.
        EXPECT_EQ(result->status, ZQPingOutput::InvalidHost) << host;
    }
}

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
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexec sleep 60\n").arg(argsFile).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ZQSystemPinger pinger(tool);
    QObject context;
    std::optional<ZQPingOutput> result;
    QElapsedTimer clock;
    clock.start();
    const ZQPingRequest request{QStringLiteral("ep.example"), 1, 1000, 0};
    pinger.ping(request, &context, [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(result->status, ZQPingOutput::Killed);
    EXPECT_GE(clock.elapsed(), ZQSystemPinger::deadlineMs(request) * 0.9); // a coarse timer

    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"-c", "1", "-W", "1", "--", "ep.example"}));
}

TEST(SystemPinger, MeasuresLoopbackWithTheRealTool) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<double> delay;
    ZQMacPing::pingWith(*pinger, QStringLiteral("127.0.0.1"), 2000, &context, [&](double d) { delay = d; });
    ASSERT_TRUE(waitFor([&] { return delay.has_value(); }, 15000));
    EXPECT_GT(*delay, 0.0);
    EXPECT_LT(*delay, 1000.0);
}

TEST(SystemPinger, UnresolvableNameIsReportedAsSuch) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    QObject context;
    std::optional<ZQPingOutput> result;
    pinger->ping({QStringLiteral("unknown.invalid"), 1, 1000, 0}, &context,
                 [&](const ZQPingOutput& out) { result = out; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 30000));
    if (result->status == ZQPingOutput::Killed)
        GTEST_SKIP() << "the resolver did not answer within the run's deadline";
    EXPECT_EQ(result->status, ZQPingOutput::Finished);
    EXPECT_TRUE(ZQPingReport::parse(result->standardOutput, result->standardError).unresolvedHost)
        << result->standardError.toStdString();
}

TEST(SystemPinger, DestroyingTheContextDropsTheRun) {
    auto pinger = std::make_shared<ZQSystemPinger>();
    bool called = false;
    {
        QObject context;
        pinger->ping({QStringLiteral("127.0.0.1"), 3, 2000, 0.5}, &context,
                     [&](const ZQPingOutput&) { called = true; });
    }
    QTest::qWait(1500);
    EXPECT_FALSE(called);
}

TEST(PingOutput, ToolArgumentsKeepTheHostAnOperand) {
    // iputils waits in whole seconds, so the measurement's 2000 ms become 2.
    EXPECT_EQ(ZQSystemPinger::arguments(ZQMacPing::request("ep.example", 2000)),
              QStringList({"-c", "3", "-W", "2", "-i", "0.1", "--", "ep.example"}));
    ZQPingRequest probe;
    probe.host = "10.0.0.1";
    probe.timeoutMs = 1000;
    EXPECT_EQ(ZQSystemPinger::arguments(probe), QStringList({"-c", "1", "-W", "1", "--", "10.0.0.1"}));
    probe.timeoutMs = 1500;
    EXPECT_EQ(ZQSystemPinger::arguments(probe).mid(2, 2), QStringList({"-W", "2"}));
    probe.timeoutMs = 0;
    EXPECT_EQ(ZQSystemPinger::arguments(probe).mid(2, 2), QStringList({"-W", "1"}));
}
