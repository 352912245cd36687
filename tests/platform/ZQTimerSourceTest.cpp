#include "platform/threading/ZQTimerSource.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ZQTimerSourceTest, SystemSingleShotFiresOnceAndRepeatingUntilCancelled) {
    ZQTimerSource& source = ZQTimerSource::system();
    QObject owner;
    int once = 0;
    int repeated = 0;
    source.start(&owner, 10, false, [&] { ++once; });
    const ZQTimerSource::TimerId id = source.start(&owner, 10, true, [&] { ++repeated; });
    EXPECT_NE(id, 0u);
    EXPECT_EQ(once + repeated, 0); // never inside the call
    ASSERT_TRUE(TestSupport::waitFor([&] { return repeated >= 3; }));
    source.cancel(id);
    const int atCancel = repeated;
    // A span in which nothing may fire: the machine's own timers are under test.
    QTest::qWait(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, atCancel);
    source.cancel(id); // a second cancel is ignored
}

TEST(ZQTimerSourceTest, SystemTimersEndWithTheirContextOrACancel) {
    ZQTimerSource& source = ZQTimerSource::system();
    auto owner = std::make_unique<QObject>();
    QObject other;
    int fired = 0;
    source.start(owner.get(), 5, true, [&] { ++fired; });
    const ZQTimerSource::TimerId cancelled = source.start(&other, 5, false, [&] { ++fired; });
    source.cancel(cancelled);
    owner.reset();
    // A span in which nothing may fire.
    QTest::qWait(50);
    EXPECT_EQ(fired, 0);
}

// A timer belongs to its context's thread: started there, it fires there,
// is cancelled there and ends with the context, whatever the main thread does.
TEST(ZQTimerSourceTest, SystemTimersOfAWorkerContextRunOnItsThread) {
    ZQTimerSource& source = ZQTimerSource::system();
    ZQWorkerThread worker(QStringLiteral("timer test"));
    QObject* context = worker.adopt(new QObject);
    std::atomic<int> once = 0;
    std::atomic<int> repeated = 0;
    std::atomic<bool> offThread = false;
    ZQTimerSource::TimerId repeating = 0;
    worker.call([&] {
        source.start(context, 5, false, [&] {
            offThread = offThread || QThread::currentThread() != worker.thread();
            ++once;
        });
        repeating = source.start(context, 5, true, [&] {
            offThread = offThread || QThread::currentThread() != worker.thread();
            ++repeated;
        });
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return once == 1 && repeated >= 3; }));
    worker.call([&] { source.cancel(repeating); });
    const int atCancel = repeated;
    std::atomic<int> gone = 0;
    worker.call([&] {
        source.start(context, 5, true, [&] { ++gone; });
        delete context;
    });
    // A span in which nothing may fire: the machine's own timers are under test.
    TestSupport::watchSpan(50);
    EXPECT_EQ(repeated, atCancel);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(offThread);
}

// Moved on from the main thread, a hand-driven timer still fires on its
// context's thread, and the time moves on only once it has.
TEST(ZQTimerSourceTest, ManualSourceFiresAWorkerContextsTimerOnItsThread) {
    ManualTimerSource source;
    ZQWorkerThread worker(QStringLiteral("manual timer test"));
    QObject* context = worker.adopt(new QObject);
    QThread* firedOn = nullptr;
    worker.call([&] { source.start(context, 100, false, [&] { firedOn = QThread::currentThread(); }); });
    source.advance(99);
    EXPECT_EQ(firedOn, nullptr);
    source.advance(1);
    EXPECT_EQ(firedOn, worker.thread());
    EXPECT_EQ(source.pending(), 0);
}

TEST(ZQTimerSourceTest, ManualSourceFiresInDueOrderOnlyWhenAdvanced) {
    ManualTimerSource source;
    QObject owner;
    QStringList fired;
    source.start(&owner, 5000, false, [&] { fired << QStringLiteral("toast"); });
    source.start(&owner, 1000, true, [&] {
        fired << QStringLiteral("tick");
        if (fired.size() == 1)
            source.start(&owner, 0, false, [&] { fired << QStringLiteral("now"); });
    });
    source.advance(999);
    EXPECT_TRUE(fired.isEmpty());
    source.advance(1);
    source.advance(4000);
    EXPECT_EQ(fired, QStringList({"tick", "now", "tick", "tick", "tick", "toast", "tick"}));
    EXPECT_EQ(source.pending(), 1);
    EXPECT_EQ(source.repeating(), 1);
}

} // namespace

namespace {

// A timer its owner starts again and stops: a new start drops the run
// before, a single run ends when it fired, and a fire may start it again.
TEST(ZQTimerTest, RestartsReplaceTheRunBeforeAndAFireMayStartItAgain) {
    ManualTimerSource source;
    QObject owner;
    QStringList fired;
    ZQTimer timer(source, &owner);
    EXPECT_FALSE(timer.isActive());
    timer.start(100, false, [&] { fired << "first"; });
    source.advance(60);
    timer.start(100, false, [&] {
        fired << "again";
        if (fired.size() < 3)
            timer.start(50, false, [&] { fired << "from the fire"; });
    });
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 100);
    source.advance(99);
    EXPECT_TRUE(fired.isEmpty()) << "the first run was dropped";
    source.advance(1);
    EXPECT_EQ(fired, QStringList{"again"});
    EXPECT_TRUE(timer.isActive());
    source.advance(50);
    EXPECT_EQ(fired, (QStringList{"again", "from the fire"}));
    EXPECT_FALSE(timer.isActive());

    timer.start(10, true, [&] { fired << "tick"; });
    source.advance(20);
    EXPECT_TRUE(timer.isActive());
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    source.advance(100);
    EXPECT_EQ(fired.count("tick"), 2);
}

TEST(ZQTimerTest, ATimerLetGoNeverFires) {
    ManualTimerSource source;
    QObject owner;
    int fired = 0;
    {
        ZQTimer timer(source, &owner);
        timer.start(10, true, [&] { ++fired; });
    }
    EXPECT_EQ(source.pending(), 0);
    source.advance(100);
    EXPECT_EQ(fired, 0);
}

} // namespace
