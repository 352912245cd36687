/*
 * Checks the class clock against a time the test sets and timers it moves by hand, so no test
 * waits for real seconds. Starting the clock arms one repeating timer; each beat reads the current
 * time, takes off the start and hands a minutes-and-seconds text to the callback. The began, in
 * and ended answers come from the same time source but need no beat.
 */
#include "panels/topbar/ZQMRecordTimerHelper.h"
#include "ManualTimerSource.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A clock whose corrected time the test sets, with the texts it handed out.
class ClockFixture : public ::testing::Test {
protected:
    ManualTimerSource timers;
    qint64 nowMs = 100900;
    QStringList texts;
    // Declared last because its callbacks use texts and nowMs by reference and it holds a timer
    // from timers; it is therefore destroyed before them.
    ZQMRecordTimerHelper clock{[this](const QString& text) { texts << text; }, [this] { return nowMs; },
                               timers};
};

TEST_F(ClockFixture, TextsBeforeDuringAndPastTheCap) {
    const struct {
        double startMs;
        qint64 nowMs;
        QString text;
    } cases[] = {
        {200000, 100900, "00:00"}, // before the start
        {100000, 100900, "00:00"}, // 0.9 s in: whole second 100 - 100
        {0, 65000, "01:05"},
        {0, 5999000, "99:59"},
        {0, 6000000, "99:59"}, // 6000 s and beyond stay at 99:59
        {0, 90000000, "99:59"},
        {std::numeric_limits<double>::quiet_NaN(), 5000, "00:00"},
        {-std::numeric_limits<double>::infinity(), 5000, "99:59"},
    };
    // One clock is restarted for each case, so a restart also has to begin a new full second:
    // nothing at 999 ms, one text at 1000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        texts.clear();
        nowMs = c.nowMs;
        clock.startWithTime(c.startMs, c.startMs + 3600000);
        timers.advance(999);
        EXPECT_TRUE(texts.isEmpty()); // the first text comes a second after the start
        timers.advance(1);
        EXPECT_EQ(texts, QStringList({c.text}));
    }
    EXPECT_EQ(ZQMRecordTimerHelper::stringByTime(0), QStringLiteral("00:00"));
    EXPECT_EQ(ZQMRecordTimerHelper::stringByTime(600), QStringLiteral("10:00"));
}

TEST_F(ClockFixture, BeganInAndEndedCompareWholeSecondsCutTowardZero) {
    const struct {
        double startMs, endMs;
        bool began, in, ended;
    } cases[] = {
        {100950, 200000, true, true, false},   // now 100.9 s reads 100: 100 - 100.95 cuts to 0
        {101000, 200000, false, false, false}, // 100 - 101 = -1
        {50000, 100950, true, false, true},    // the end cuts to 0 as well: ended
        {50000, 101000, true, true, false},    {50000, 99000, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startMs);
        clock.startWithTime(c.startMs, c.endMs);
        EXPECT_EQ(clock.isClassBegan(), c.began);
        EXPECT_EQ(clock.isClassIn(), c.in);
        EXPECT_EQ(clock.isClassEnd(), c.ended);
    }
}

TEST_F(ClockFixture, NothingTicksBeforeTheStartAndASecondStartKeepsOneTimer) {
    timers.advance(10000);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(timers.pending(), 0);
    // The end, 1 ms, is long past at 100900 ms, yet the beats go on: three in 3000 ms. Two timers
    // would give six.
    clock.startWithTime(0, 1);
    clock.startWithTime(0, 1);
    EXPECT_EQ(timers.pending(), 1);
    timers.advance(3000);
    EXPECT_EQ(texts.size(), 3);
}

TEST(ZQMRecordTimerHelperTest, TheTimerGoesWithTheClock) {
    ManualTimerSource timers;
    int beats = 0;
    {
        ZQMRecordTimerHelper clock([&](const QString&) { ++beats; }, [] { return qint64(0); }, timers);
        clock.startWithTime(0, 0);
        // Leaving the block destroys the clock, which must take its timer along; a beat left
        // behind would call into a dead object.
        EXPECT_EQ(timers.pending(), 1);
    }
    EXPECT_EQ(timers.pending(), 0);
    timers.advance(5000);
    EXPECT_EQ(beats, 0);
}

} // namespace
