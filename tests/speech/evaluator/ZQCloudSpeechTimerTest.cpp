#include "speech/evaluator/ZQCloudSpeechTimer.h"
#include "TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

TEST(ZQCloudSpeechTimer, AOneShotTimerFiresOnceAndIsThenInvalid) {
    QObject target;
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.01, &target, [&](ZQCloudSpeechTimer& t) { fired += t.isValid() ? 1 : 100; }, false);
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.01);
    EXPECT_FALSE(timer->repeats());
    ASSERT_TRUE(waitFor([&] { return fired > 0; }));
    QTest::qWait(60);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    timer->fire();
    EXPECT_EQ(fired, 1) << "an invalid timer does nothing";
}

TEST(ZQCloudSpeechTimer, ARepeatingTimerFiresUntilInvalidated) {
    QObject target;
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, &target,
        [&](ZQCloudSpeechTimer& t) {
            if (++fired == 3)
                t.invalidate();
        },
        true);
    ASSERT_TRUE(waitFor([&] { return fired >= 3; }));
    QTest::qWait(40);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
}

TEST(ZQCloudSpeechTimer, ATimerWhoseTargetIsGoneInvalidatesItselfAndDoesNothing) {
    auto target = std::make_unique<QObject>();
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, target.get(), [&](ZQCloudSpeechTimer&) { ++fired; }, true);
    target.reset();
    ASSERT_TRUE(waitFor([&] { return !timer->isValid(); }, 2000));
    EXPECT_EQ(fired, 0);
}

TEST(ZQCloudSpeechTimer, TheActionMayDropItsOwnTimer) {
    QObject target;
    std::unique_ptr<ZQCloudSpeechTimer> timer;
    bool fired = false;
    timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, &target,
        [&](ZQCloudSpeechTimer&) {
            fired = true;
            timer.reset();
        },
        false);
    ASSERT_TRUE(waitFor([&] { return fired; }));
    EXPECT_EQ(timer, nullptr);
}

TEST(ZQCloudSpeechTimer, IntervalsPastQtsMillisecondsWaitInsteadOfWrappingRound) {
    // 4294968 s is 4294968000 ms, which wraps round to 704 ms in an int.
    QObject target;
    int fired = 0;
    std::vector<std::unique_ptr<ZQCloudSpeechTimer>> timers;
    for (double seconds : {4294968.0, 1e300})
        timers.push_back(ZQCloudSpeechTimer::timerWithTimeInterval(
            seconds, &target, [&](ZQCloudSpeechTimer&) { ++fired; }, false));
    QTest::qWait(1000);
    EXPECT_EQ(fired, 0);
}

TEST(ZQCloudSpeechTimer, ADroppedTimerNeverFires) {
    QObject target;
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, &target, [&](ZQCloudSpeechTimer&) { ++fired; }, true);
    timer.reset();
    QTest::qWait(40);
    EXPECT_EQ(fired, 0);
}

} // namespace
