/*
 * Checks when the timer fires, when it becomes invalid and what ends it early: invalidation, a
 * target that has gone, or being dropped, even by its own action. Tests that depend on exact times
 * inject a source whose clock moves only through advance(), so they need not wait. The tests on a
 * lost target and on a timer dropped by its action use real time and poll.
 */
#include "speech/evaluator/ZQCloudSpeechTimer.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using TestSupport::waitFor;

namespace {

TEST(ZQCloudSpeechTimer, AOneShotTimerFiresOnceAndIsThenInvalid) {
    ManualTimerSource timers;
    QObject target;
    int fired = 0;
    // The action adds 1 if the timer is still valid while it runs and 100 if not, so a final count
    // of 1 proves both a single firing and validity during it.
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.01, &target, [&](ZQCloudSpeechTimer& t) { fired += t.isValid() ? 1 : 100; }, false, timers);
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.01);
    EXPECT_FALSE(timer->repeats());
    // The interval of 0.01 s is 10 ms: nothing fires in the first 9, the next one brings the
    // firing, and 60 more bring no second.
    timers.advance(9);
    EXPECT_EQ(fired, 0);
    timers.advance(1);
    ASSERT_GT(fired, 0);
    timers.advance(60);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    timer->fire();
    EXPECT_EQ(fired, 1) << "an invalid timer does nothing";
}

TEST(ZQCloudSpeechTimer, ARepeatingTimerFiresUntilInvalidated) {
    ManualTimerSource timers;
    QObject target;
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, &target,
        [&](ZQCloudSpeechTimer& t) {
            // Invalidating inside the action must end the series at once. The firings fall at 5,
            // 10 and 15 ms, and the 40 ms advanced later would otherwise bring eight more.
            if (++fired == 3)
                t.invalidate();
        },
        true, timers);
    timers.advance(15);
    ASSERT_GE(fired, 3);
    timers.advance(40);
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
    // The event loop has not run since the timer was made, so the target is gone before a firing
    // can be delivered.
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
            // Set before the reset, because destroying the timer may destroy this running action
            // too, after which its captures must not be touched.
            fired = true;
            timer.reset();
        },
        false);
    ASSERT_TRUE(waitFor([&] { return fired; }));
    EXPECT_EQ(timer, nullptr);
}

TEST(ZQCloudSpeechTimer, IntervalsPastQtsMillisecondsWaitInsteadOfWrappingRound) {
    // 4294968 s is 4294968000 ms, which wraps round to 704 ms in an int.
    ManualTimerSource source;
    QObject target;
    int fired = 0;
    std::vector<std::unique_ptr<ZQCloudSpeechTimer>> timers;
    for (double seconds : {4294968.0, 1e300})
        timers.push_back(ZQCloudSpeechTimer::timerWithTimeInterval(
            seconds, &target, [&](ZQCloudSpeechTimer&) { ++fired; }, false, source));
    // Stops one millisecond short of the largest int. An interval capped at that limit has not
    // fired yet, while one that wrapped round to 704 ms would have.
    source.advance(std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(fired, 0);
}

TEST(ZQCloudSpeechTimer, ADroppedTimerNeverFires) {
    ManualTimerSource timers;
    QObject target;
    int fired = 0;
    auto timer = ZQCloudSpeechTimer::timerWithTimeInterval(
        0.005, &target, [&](ZQCloudSpeechTimer&) { ++fired; }, true, timers);
    timer.reset();
    // Dropping the timer must also remove its entry from the source, which could otherwise call
    // into a destroyed timer.
    EXPECT_EQ(timers.pending(), 0);
    timers.advance(40);
    EXPECT_EQ(fired, 0);
}

} // namespace
