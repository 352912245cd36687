/*
 * Checks ping timing from both ends: the parsing of a tool's printed output, and the command line
 * that produces it. Host names are screened before a process is started, and a refused host gives
 * empty output and a time of zero. A fake tool stands in where exact arguments and times matter,
 * while the loopback test uses the real one if present.
 */
#include "network/device/ZQPing.h"
#include "FakePingTool.h"
#include "network/ping/ZQSystemPinger.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>

TEST(Ping, MeanReplyTimeOverThreeProbes) {
    // The sum is divided by three however many replies there are: a lone 30.0 gives 10.0, and 23.4
    // + 20.1 + 21.0 = 64.5 gives 21.5. A timeout line turns the whole result into 0.0, although
    // the two replies beside it add up to 43.5.
    const QList<std::pair<const char*, double>> cases = {
        {"64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=30.0 ms\n", 10.0},
        {"PING a (1.2.3.4)\n64 bytes: time=23.4 ms\n64 bytes: time=20.1 ms\n64 bytes: time=21.0 ms\n"
         "rtt min/avg/max/mdev = 20.1/21.5/23.4/1.4 ms\n",
         21.5},
        {"64 bytes: time=23.4 ms\nRequest timeout for icmp_seq 1\n64 bytes: time=20.1 ms\n", 0.0},
        {"", 0.0},
    };
    for (const auto& [output, mean] : cases)
        EXPECT_NEAR(ZQPing::meanReplyTime(output), mean, 1e-9) << output;
}

TEST(Ping, HostNeverReachesTheToolAsAnOption) {
    for (const char* host : {"-f", "--help", "a b", "$(reboot)", "host;ls", ""})
        EXPECT_FALSE(ZQPing::isPingableHost(host)) << host;
    for (const char* host : {"example.com", "10.0.0.1", "fe80::1%eth0", "my-host_1"})
        EXPECT_TRUE(ZQPing::isPingableHost(host)) << host;
    // A leading dash would be read by ping as an option, so the refusal shows as empty output.
    EXPECT_EQ(ZQPing::getPingResutlWith("-f", 1000), "");
}

TEST(Ping, MeasuresLoopbackWithTheSystemTool) {
    if (QStandardPaths::findExecutable("ping").isEmpty())
        GTEST_SKIP() << "no ping tool";
    const QString output = ZQPing::getPingResutlWith("127.0.0.1", 1000);
    if (output.isEmpty())
        GTEST_SKIP() << "ping is not allowed here";
    EXPECT_EQ(output.count("time="), 3) << output.toStdString();
    EXPECT_GT(ZQPing::pingWith("127.0.0.1", 1000), 0.0);
}

TEST(Ping, RunsTheToolAsTheEndpointPingsDo) {
    // A neighbour on the local link, three probes, the wait rounded up to whole seconds.
    FakePingTool tool(FakePingTool::reply("fe80::1%eth0", 1, "0.6"));
    const QString output = ZQPing::getPingResutlWith(ZQSystemPinger(tool.path()), "fe80::1%eth0", 1500);
    EXPECT_TRUE(output.startsWith("LC_ALL=C\n")) << output.toStdString();
    // 1500 ms becomes "-W 2", and "--" ends the options before the host.
    EXPECT_EQ(FakePingTool::arguments(output),
              QStringList({"-c", "3", "-W", "2", "-i", "0.1", "--", "fe80::1%eth0"}));
    // One reply of 0.6 ms over three probes: 0.6 / 3 = 0.2.
    EXPECT_NEAR(ZQPing::meanReplyTime(output), 0.2, 1e-9);
}

TEST(Ping, MeasuresOnAThreadWithoutAnEventLoop) {
    FakePingTool tool(FakePingTool::reply("10.0.0.1", 1, "3.0") + '\n' +
                      FakePingTool::reply("10.0.0.1", 2, "6.0") + '\n' +
                      FakePingTool::reply("10.0.0.1", 3, "9.0"));
    double delay = -1;
    // A plain std::thread runs no Qt event loop, so the call has to wait for the process by
    // itself. Joining first makes the read of delay below free of a race.
    std::thread([&] { delay = ZQPing::pingWith(ZQSystemPinger(tool.path()), "10.0.0.1", 1000); }).join();
    EXPECT_DOUBLE_EQ(delay, 6.0);
    double refused = -1;
    std::thread([&] { refused = ZQPing::pingWith(ZQSystemPinger(tool.path()), "-f", 1000); }).join();
    EXPECT_EQ(refused, 0.0);
}
