// Reading the system ping tool's output, checked on output captured from
// iputils-ping: replies, silence, unreachable routes and names that do not resolve.
#include "network/ping/ZQPingReport.h"
#include "FakePinger.h"
#include "network/ping/ZQMacPing.h"

#include <gtest/gtest.h>

namespace {

// Averages the values as floats widened to double. Near 0.09 a float can miss its decimal by over
// 3e-9, more than the 1e-9 tolerance of the comparison, so a mean of double literals could fail.
// The list must not be empty, or the result is 0/0.
double meanOfFloats(std::initializer_list<float> values) {
    double sum = 0;
    for (float v : values)
        sum += v;
    return sum / values.size();
}

struct OutputCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // The name of a captured file for pingFixture, not the text itself; the same goes for
    // standardError.
    const char* standardOutput;
    const char* standardError;
    int replies;
    // The rows that have only an error text expect -1 here and in received. That keeps 0 free for
    // a run that did send probes and got nothing back, as in NoReplyOfThree with 3 and 0.
    int transmitted;
    int received;
    // True for a permanent and for a temporary resolver failure, but false for "Network is
    // unreachable", where an error exists without the name being at fault.
    bool unresolved;
    // 0.0 stands for no measurement, which covers a single reply as well as none.
    double meanDelay;
    const char* error;
};

class PingOutput : public ::testing::TestWithParam<OutputCase> {};

} // namespace

TEST_P(PingOutput, ReadsRealToolOutput) {
    const OutputCase& c = GetParam();
    const QString out = pingFixture(c.standardOutput);
    const QString err = pingFixture(c.standardError);

    const ZQPingReport report = ZQPingReport::parse(out, err);
    EXPECT_EQ(report.replies.size(), c.replies);
    EXPECT_EQ(report.transmitted, c.transmitted);
    EXPECT_EQ(report.received, c.received);
    EXPECT_EQ(report.unresolvedHost, c.unresolved);
    EXPECT_EQ(report.error, QString::fromUtf8(c.error));
    // meanDelay gets the raw output and not the report, so this checks a second reading of the
    // same fixture.
    EXPECT_NEAR(ZQMacPing::meanDelay(out), c.meanDelay, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Iputils, PingOutput,
    ::testing::Values(OutputCase{"LoopbackThreeReplies", "loopback-three-replies.out", "", 3, 3, 3, false,
                                 meanOfFloats({0.045f, 0.089f, 0.064f}), ""},
                      OutputCase{"NamedHostThreeReplies", "localhost-three-replies.out", "", 3, 3, 3, false,
                                 meanOfFloats({0.086f, 0.073f, 0.078f}), ""},
                      OutputCase{"Ipv6TwoReplies", "ipv6-two-replies.out", "", 2, 2, 2, false,
                                 meanOfFloats({0.053f, 0.129f}), ""},
                      // One answer is not a measurement.
                      OutputCase{"OneReplyOnly", "one-reply.out", "", 1, 1, 1, false, 0.0, ""},
                      OutputCase{"NoReplyOfThree", "no-reply-three.out", "", 0, 3, 0, false, 0.0, ""},
                      OutputCase{"NoReplyOfOne", "no-reply-one.out", "", 0, 1, 0, false, 0.0, ""},
                      OutputCase{"PortUnreachable", "port-unreachable.out", "", 0, 2, 0, false, 0.0, ""},
                      OutputCase{"UnknownHost", "", "unknown-host.err", 0, -1, -1, true, 0.0,
                                 "ping: unknown.invalid: Name or service not known"},
                      OutputCase{"NoResolver", "", "name-resolution-temporary.err", 0, -1, -1, true, 0.0,
                                 "ping: www.example.com: Temporary failure in name resolution"},
                      OutputCase{"NoRoute", "", "network-unreachable.err", 0, -1, -1, false, 0.0,
                                 "ping: connect: Network is unreachable"},
                      // After "--" the tool takes even "-f" as a host name, never as flood mode.
                      OutputCase{"OptionTextAfterDoubleDash", "", "option-text-as-host.err", 0, -1, -1, true,
                                 0.0, "ping: -f: Name or service not known"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PingOutput, RepliesCarrySequenceTtlAndTime) {
    const ZQPingReport report = ZQPingReport::parse(pingFixture("localhost-three-replies.out"), QString());
    ASSERT_EQ(report.replies.size(), 3);
    EXPECT_EQ(report.replies[1].sequence, 2);
    EXPECT_EQ(report.replies[1].ttl, 64);
    EXPECT_DOUBLE_EQ(report.replies[1].timeMs, 0.073);
    // replyTime looks up by sequence number, which starts at 1, while replies is indexed from 0:
    // replyTime(1) is the 0.086 of replies[0], and 0.073 sits in replies[1]. With three replies,
    // number 4 gives no value. The fallback of -1 turns a missing reply into a failed comparison.
    EXPECT_DOUBLE_EQ(report.replyTime(1).value_or(-1), 0.086);
    EXPECT_FALSE(report.replyTime(4).has_value());
    EXPECT_DOUBLE_EQ(ZQPingReport::parse(pingFixture("one-reply.out"), {}).replyTime(1).value_or(-1), 77.1);
}

TEST(PingOutput, EveryTimeLineIsAReplyAndLostProbesAreCounted) {
    const ZQPingReport report =
        ZQPingReport::parse(QStringLiteral("PING a (1.2.3.4)\n"
                                           "64 bytes: time=23.4 ms\n"
                                           "Request timeout for icmp_seq 2\n"
                                           "64 bytes from 1.2.3.4: icmp_seq=3 ttl=9 time=<1 ms\n"),
                            QString());
    ASSERT_EQ(report.replies.size(), 2);
    // The first reply line names neither icmp_seq nor ttl. It still counts as a reply, with -1
    // marking each unknown field.
    EXPECT_EQ(report.replies[0].sequence, -1);
    EXPECT_EQ(report.replies[0].ttl, -1);
    EXPECT_DOUBLE_EQ(report.replies[0].timeMs, 23.4);
    EXPECT_EQ(report.replies[1].sequence, 3);
    EXPECT_EQ(report.replies[1].ttl, 9);
    // "time=<1 ms" gives no exact figure and is read as 0.0, so a zero time here is still an
    // answer.
    EXPECT_EQ(report.replies[1].timeMs, 0.0);
    EXPECT_EQ(report.timeouts, 1);
    // Timeouts count printed timeout lines, not missing answers: this fixture has three unanswered
    // probes and yields 0. Loss in such output shows only in transmitted and received.
    EXPECT_EQ(ZQPingReport::parse(pingFixture("no-reply-three.out"), {}).timeouts, 0);
}
