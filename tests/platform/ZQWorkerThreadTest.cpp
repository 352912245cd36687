/*
 * Checks on which thread, in what order and for how long work handed to a ZQWorkerThread runs,
 * including pooled work, system timers and the thread assertion. The tests run on the main thread
 * and start work elsewhere with post(), postTo(), call() or runPooled(). They then wait for a flag
 * that the work sets. To show that something did not run, they first let the queues drain or a
 * span pass, since a check made too early would pass without proving anything.
 */
#include "platform/threading/ZQWorkerThread.h"
#include "TestSupport.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What runs where, written from several threads.
class ThreadLog {
public:
    void add(const QString& entry) {
        QMutexLocker locker(&m_mutex);
        m_entries << entry;
    }
    QStringList entries() {
        // Returns a copy made under the lock, so the caller can compare it while other threads go
        // on adding.
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

// Everything queued on the main thread before this call has run once it returns true.
bool mainThreadCaughtUp() {
    // Shared with the queued function, so the flag still exists if the wait gives up and the
    // function runs after this call has returned.
    auto done = std::make_shared<bool>(false);
    ZQMainThread::post([done] { *done = true; });
    return TestSupport::waitFor([done] { return *done; });
}

TEST(ZQWorkerThreadTest, DestroyedFromItsOwnCallItRunsWhatWasQueuedThenEnds) {
    auto* worker = new ZQWorkerThread(QStringLiteral("ends itself"));
    // Becomes null when the QThread object is destroyed, which lets the test wait for the end of
    // the thread without touching a dangling pointer.
    QPointer<QThread> thread = worker->thread();
    ThreadLog log;
    std::atomic<QThread*> adoptedEndedOn = nullptr;
    QObject* adopted = worker->adopt(new QObject);
    // Connected without a receiver object, so the function runs directly on whichever thread
    // destroys the adopted object, and that is the thread it records.
    QObject::connect(adopted, &QObject::destroyed, [&] { adoptedEndedOn = QThread::currentThread(); });

    worker->post([&] {
        delete worker;
        log.add(QStringLiteral("deleted"));
    });
    worker->post([&] { log.add(QStringLiteral("queued before")); });

    ASSERT_TRUE(TestSupport::waitFor([&] { return thread.isNull(); }));
    EXPECT_EQ(log.entries(), (QStringList{"deleted", "queued before"}));
    EXPECT_NE(adoptedEndedOn.load(), nullptr);
    EXPECT_NE(adoptedEndedOn.load(), QThread::currentThread());
}

TEST(ZQWorkerThreadTest, PostToRunsOnTheContextsThreadLaterAndNotOnceTheContextIsGone) {
    ZQWorkerThread worker(QStringLiteral("post to"));
    QObject* onWorker = worker.adopt(new QObject);
    std::atomic<QThread*> ranOn = nullptr;
    // Starts with the failing value, so the check below passes only if the call really ran and
    // found the function still waiting.
    bool ranInsideTheCall = true;
    worker.call([&] {
        ZQWorkerThread::postTo(onWorker, [&] { ranOn = QThread::currentThread(); });
        ranInsideTheCall = ranOn.load() != nullptr;
    });
    EXPECT_FALSE(ranInsideTheCall);
    ASSERT_TRUE(TestSupport::waitFor([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), worker.thread());

    // From another thread to an object of the main thread.
    QObject onMain;
    std::atomic<QThread*> mainRanOn = nullptr;
    worker.call([&] { ZQWorkerThread::postTo(&onMain, [&] { mainRanOn = QThread::currentThread(); }); });
    ASSERT_TRUE(TestSupport::waitFor([&] { return mainRanOn.load() != nullptr; }));
    EXPECT_EQ(mainRanOn.load(), QThread::currentThread());

    auto gone = std::make_unique<QObject>();
    bool ranForGone = false;
    ZQWorkerThread::postTo(gone.get(), [&] { ranForGone = true; });
    gone.reset();
    // This marker is queued behind the function posted to the deleted object, so once it has run,
    // that function would have had its turn too.
    ASSERT_TRUE(mainThreadCaughtUp());
    EXPECT_FALSE(ranForGone);
}

TEST(ZQWorkerThreadTest, PooledWorkHandsItsResultToTheMainThreadWhileItsContextLives) {
    QObject context;
    std::atomic<QThread*> workedOn = nullptr;
    QThread* doneOn = nullptr;
    int result = 0;
    ZQWorkerThread::runPooled<int>(
        &context,
        [&] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            doneOn = QThread::currentThread();
            result = value;
        });
    // The result serves as the signal: it is set last and 42 differs from its initial 0. Both it
    // and doneOn can be plain variables because the main thread alone uses them.
    ASSERT_TRUE(TestSupport::waitFor([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(doneOn, QThread::currentThread());
    EXPECT_NE(workedOn.load(), QThread::currentThread());

    auto gone = std::make_unique<QObject>();
    std::atomic<bool> release = false;
    bool delivered = false;
    ZQWorkerThread::runPooled<int>(
        gone.get(),
        [&] {
            // Holds the work back until the context is deleted, so the result is certain to come
            // too late; without the gate, a quick worker could finish first.
            while (!release)
                QThread::yieldCurrentThread();
            return 1;
        },
        [&](int) { delivered = true; });
    gone.reset();
    release = true;
    // Two waits are needed: the pool must finish the work, then the main thread must run whatever
    // that work queued. Only then does an unset flag mean that the result was dropped.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(mainThreadCaughtUp());
    EXPECT_FALSE(delivered);
}

// The system's timers on a worker: they fire there, start again there, and
// end with a context deleted there.
TEST(ZQWorkerThreadTest, SystemTimersRunOnTheWorkerThatOwnsTheirContext) {
    ZQWorkerThread worker(QStringLiteral("timers"));
    ZQTimerSource& source = ZQTimerSource::system();
    QObject* context = worker.adopt(new QObject);
    std::unique_ptr<ZQTimer> timer;
    ThreadLog log;
    std::atomic<int> ticks = 0;
    std::atomic<bool> wrongThread = false;
    worker.call([&] {
        timer = std::make_unique<ZQTimer>(source, context);
        timer->start(5, false, [&] {
            wrongThread = wrongThread || !worker.isCurrent();
            log.add(QStringLiteral("once"));
            // Starts the same timer again from within its own fire, this time repeating. The
            // single run is over by then, so "once" is logged one time while the ticks go on.
            timer->start(5, true, [&] {
                wrongThread = wrongThread || !worker.isCurrent();
                ++ticks;
            });
        });
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return ticks >= 3; }));
    EXPECT_FALSE(wrongThread);
    EXPECT_EQ(log.entries(), QStringList{"once"});

    // Timers of the main thread go on beside them.
    QObject onMain;
    bool mainFired = false;
    source.start(&onMain, 5, false, [&] { mainFired = true; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return mainFired; }));

    std::atomic<int> orphanFired = 0;
    worker.call([&] {
        // The timer is stopped on its own thread while its context still exists. The next one is
        // started and loses its context within the same call, so the worker has no chance to fire
        // it in between.
        timer.reset();
        source.start(context, 5, true, [&] { ++orphanFired; });
        delete context;
    });
    // Read after the call has returned, when the timer is already gone, so no tick can still be on
    // its way.
    const int ticksAtStop = ticks;
    // A span in which the stopped timers must stay silent.
    QThread::msleep(50);
    worker.call([] {});
    EXPECT_EQ(ticks, ticksAtStop);
    EXPECT_EQ(orphanFired, 0);
}

TEST(ZQThreadCheckTest, AWrongThreadStopsADebugBuildAndCostsNothingInARelease) {
    ZQWorkerThread worker(QStringLiteral("check"));
    QObject onMain;
    EXPECT_TRUE(ZQThreadCheck::onMainThread());
    EXPECT_TRUE(ZQThreadCheck::onThreadOf(&onMain));
    EXPECT_FALSE(ZQThreadCheck::onThreadOf(nullptr));
    const bool onWorker = worker.call<bool>([&] { return ZQThreadCheck::onMainThread(); });
    EXPECT_FALSE(onWorker);
    EXPECT_FALSE(worker.call<bool>([&] { return ZQThreadCheck::onThreadOf(&onMain); }));

    int evaluated = 0;
    // The comma expression counts how often the macro evaluates its condition; the inner
    // parentheses keep it a single macro argument. With NDEBUG the condition is not evaluated at
    // all, so conditions given to the macro must not have effects the program relies on.
    ZQ_ASSERT_THREAD((++evaluated, ZQThreadCheck::onMainThread()));
#ifdef NDEBUG
    EXPECT_EQ(evaluated, 0);
#else
    EXPECT_EQ(evaluated, 1);
    // Runs the death test in a newly started process. A plain fork copies only the calling thread,
    // so the worker would be missing in the child and the call to it could not be answered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(worker.call([] { ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread()); }),
                 "wrong thread \\(ZQThreadCheck::onMainThread\\(\\)\\)");
#endif
}

} // namespace
