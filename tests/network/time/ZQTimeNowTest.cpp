/*
 * Checks how the clock holder turns one server answer into an offset, and what it does when
 * requests fail or an answer carries no time. Each test first sets what the collector answers,
 * because the holder asks as soon as it is built unless told to wait for its start. The tests then
 * wait on request paths, open exchanges or the corrected state before they read results.
 */
#include "network/time/ZQTimeNow.h"
#include "QosTestSupport.h"

namespace {

class ServerTimeTest : public QosFixture {};

TEST_F(ServerTimeTest, OffsetOfTheAnswerCorrectsTheLocalClock) {
    double local = 1'000'000;
    collector.serverTime = 1'005'000;
    ZQTimeNow now(env->sender, env->user, [&] { return local; });
    EXPECT_EQ(now.correctedTimestamp(), 1'000'000);
    ASSERT_TRUE(TestSupport::waitFor([&] { return now.isCorrected(); }));
    local = 2'000'000.7;
    // The offset is 1,005,000 - 1,000,000 = 5,000, so the sum is 2,005,000.7; the fraction is cut,
    // not rounded up.
    EXPECT_EQ(now.correctedTimestamp(), 2'005'000);
    EXPECT_EQ(collector.timePaths, QStringList{"/student/api/v1/common/utils/servertime"});
}

TEST_F(ServerTimeTest, FailuresRepeatFiveTimesFollowingTheRole) {
    collector.timeFails = true;
    login(4242, ZQUserManager::Teacher);
    ZQTimeNow now(env->sender, env->user, [] { return 10.0; });
    // Two requests must go out as a teacher before the role changes, so the first path is surely
    // the teacher's.
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.timePaths.size() >= 2; }));
    login(4242, ZQUserManager::Student);
    // One first request and five repeats make six.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return now.requestsSent() == 6 && collector.timePaths.size() == 6; }));
    // Every answer has been taken, and none asked again.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env->sender) == 0; }));
    EXPECT_EQ(collector.timePaths.size(), 6);
    EXPECT_EQ(collector.timePaths.first(), "/teacher/api/v1/common/utils/servertime");
    EXPECT_EQ(collector.timePaths.last(), "/student/api/v1/common/utils/servertime");
    EXPECT_FALSE(now.isCorrected());
    EXPECT_EQ(now.correctedTimestamp(), 10);
}

TEST_F(ServerTimeTest, AnswerWithoutServerTimeLeavesTheClockAlone) {
    collector.timeWithoutServerTime = true;
    ZQTimeNow now(env->sender, env->user, [] { return 10.0; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.timePaths.size() == 1; }));
    // The answer has been taken, and nothing asked again.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env->sender) == 0; }));
    EXPECT_FALSE(now.isCorrected());
    EXPECT_EQ(collector.timePaths.size(), 1);
}

TEST_F(ServerTimeTest, AHolderMadeToWaitAsksOnceFromItsStart) {
    ZQTimeNow now(
        env->sender, env->user, [] { return 10.0; }, ZQTimeNow::Start::OnStart);
    // A holder made to wait has asked nothing.
    EXPECT_EQ(TestSupport::openExchanges(env->sender), 0);
    EXPECT_EQ(now.requestsSent(), 0);
    EXPECT_TRUE(collector.timePaths.isEmpty());
    now.start();
    // The second start must send nothing more.
    now.start();
    ASSERT_TRUE(TestSupport::waitFor([&] { return now.isCorrected(); }));
    EXPECT_EQ(collector.timePaths.size(), 1);
    EXPECT_EQ(now.requestsSent(), 1);
}

} // namespace
