/*
 * Checks how ZQMacPing::meanDelay averages the times in a ping tool's output, including output
 * with too few of them.
 */
#include "network/ping/ZQMacPing.h"
#include "FakePinger.h"

#include <gtest/gtest.h>

TEST(PingOutput, MeanDelayCountsEveryTimeLine) {
    const QString three = FakePinger::replyText("10.0.0.1", 10, 1) +
                          FakePinger::replyText("10.0.0.1", 20, 2) + FakePinger::replyText("10.0.0.1", 30, 3);
    EXPECT_DOUBLE_EQ(ZQMacPing::meanDelay(three), 20.0);
    // A single time yields 0.0, not 10: one reply is no measurement, just like empty output.
    EXPECT_DOUBLE_EQ(ZQMacPing::meanDelay(FakePinger::replyText("10.0.0.1", 10)), 0.0);
    // A duplicate answer is a line with a time like any other.
    const QString dup = QStringLiteral("64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=4.00 ms\n"
                                       "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=8.00 ms (DUP!)\n");
    // Both lines carry icmp_seq=1, yet (4 + 8) / 2 = 6.
    EXPECT_DOUBLE_EQ(ZQMacPing::meanDelay(dup), 6.0);
    EXPECT_DOUBLE_EQ(ZQMacPing::meanDelay(QString()), 0.0);
}
