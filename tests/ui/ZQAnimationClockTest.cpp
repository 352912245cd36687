#include "ui/ZQAnimationClock.h"
#include "TestSupport.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ZQAnimationClockTest, SystemFramesRunUntilTheFrameIsDone) {
    ZQAnimationClock& clock = ZQAnimationClock::system();
    QObject owner;
    const qint64 start = clock.now();
    int frames = 0;
    qint64 lastFrameAt = start;
    clock.runFrames(&owner, [&] {
        EXPECT_GE(clock.now(), lastFrameAt);
        lastFrameAt = clock.now();
        return ++frames < 3;
    });
    EXPECT_EQ(frames, 0); // the first frame comes later, never inside the call
    ASSERT_TRUE(TestSupport::waitFor([&] { return frames == 3; }));
    // A span in which no further frame may come: the screen's pace is under test.
    QTest::qWait(100);
    EXPECT_EQ(frames, 3);
    EXPECT_GT(lastFrameAt, start);
}

TEST(ZQAnimationClockTest, SystemFramesEndWithTheirOwner) {
    ZQAnimationClock& clock = ZQAnimationClock::system();
    auto owner = std::make_unique<QObject>();
    int frames = 0;
    clock.runFrames(owner.get(), [&] {
        ++frames;
        return true;
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return frames > 0; }));
    owner.reset();
    const int seen = frames;
    // A span in which no further frame may come.
    QTest::qWait(100);
    EXPECT_EQ(frames, seen);
}

} // namespace
