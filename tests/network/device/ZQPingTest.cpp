#include "network/device/ZQPing.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(Ping, MeanReplyTimeOverThreeProbes) {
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
