// The test manager: the merge of its tasks' results, and the bound of a run
// whose tasks do not end.
#include "network/preclass/ZQPreClassTestManager.h"
#include "ManualTimerSource.h"
#include "PreClassTestSupport.h"

namespace {

// The time of the tasks, their time-outs and the run's bound.
ManualTimerSource& managerTestTimers() {
    // One clock serves all tests in the process and is never set back, so times are measured from
    // a remembered start and not from zero.
    static ManualTimerSource timers;
    return timers;
}

// A task that ends with its result after a while, or never (below 0).
class ScriptedTask : public ZQPreClassTestBaseTask {
public:
    // The time-out of 10000 ms is far above the 200 ms bound used below, so there the manager's
    // bound ends a hanging task and not the task's own limit.
    ScriptedTask(QVariantMap result, int endsAfterMs, QVariantMap failure = {{"failed", true}},
                 int timeoutMs = 10000)
        : ZQPreClassTestBaseTask(timeoutMs, nullptr, managerTestTimers())
        , m_result(std::move(result))
        , m_endsAfterMs(endsAfterMs)
        , m_failure(std::move(failure)) {}

protected:
    // Covers three kinds of task: 0 finishes inside the start, a positive value finishes when the
    // manual clock gets there, and a negative one never calls finish.
    void startTest() override {
        if (m_endsAfterMs == 0)
            finish(m_result); // at once, inside the start
        else if (m_endsAfterMs > 0)
            managerTestTimers().start(this, m_endsAfterMs, false, [this] { finish(m_result); });
    }
    // What a task contributes to the merged result when it is ended without having finished.
    QVariantMap failureResult() const override { return m_failure; }

private:
    QVariantMap m_result;
    int m_endsAfterMs;
    QVariantMap m_failure;
};

struct Delivery {
    // Counted rather than flagged, so that a second delivery is noticed.
    int calls = 0;
    QVariantMap result;
    bool onMainThread = false;
};

std::shared_ptr<Delivery> notify(ZQPreClassTestManager& manager) {
    auto delivery = std::make_shared<Delivery>();
    manager.allTaskCompletedNotify([delivery](QVariantMap result) {
        ++delivery->calls;
        delivery->result = std::move(result);
        // Has to be taken inside the callback, since only there is the delivering thread the
        // current one.
        delivery->onMainThread = QThread::currentThread() == qApp->thread();
    });
    return delivery;
}

TEST(PreClassTestManager, MergesInTheOrderOfAddingWhateverOrderTheTasksEnd) {
    auto manager =
        ZQPreClassTestManager::manager(ZQPreClassTestManager::DefaultRunTimeoutMs, managerTestTimers());
    // The tasks end in the order second, third, first, at 0, 20 and 60 ms. Both of the first two
    // set "key", and the one added later wins. Merging by time of ending would leave "first" there
    // instead.
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"key", "first"}, {"a", 1}}, 60));
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"key", "second"}, {"b", 2}}, 0));
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{}, 20));
    const auto delivery = notify(*manager);
    // The second task has already ended inside its start, but the run waits for the others.
    EXPECT_EQ(delivery->calls, 0);
    managerTestTimers().advance(59);
    // Lets calls already queued run, so a delivery made too early would be counted before the
    // check.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(delivery->calls, 0);
    managerTestTimers().advance(1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_EQ(delivery->result, (QVariantMap{{"key", "second"}, {"a", 1}, {"b", 2}}));
    EXPECT_TRUE(delivery->onMainThread);
    EXPECT_FALSE(manager->hasTimedOut());
    // Moves past the run's bound, which must not deliver a run that is already complete for a
    // second time.
    managerTestTimers().advance(ZQPreClassTestManager::DefaultRunTimeoutMs);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(delivery->calls, 1);
}

TEST(PreClassTestManager, ARunWhoseTasksDoNotEndIsDeliveredAtItsBound) {
    auto manager = ZQPreClassTestManager::manager(200, managerTestTimers());
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"done", "yes"}}, 10));
    manager->addPreClassTestTask(
        std::make_shared<ScriptedTask>(QVariantMap{{"hung", "no"}}, -1, QVariantMap{{"hung", "failed"}}));
    const qint64 start = managerTestTimers().now();
    const auto delivery = notify(*manager);
    managerTestTimers().advance(199);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(delivery->calls, 0);
    // The clock is now exactly 199 + 1 = 200 ms past the start, which is the bound given to the
    // manager.
    managerTestTimers().advance(1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }, 5000));
    EXPECT_GE(managerTestTimers().now() - start, 190);
    EXPECT_LT(managerTestTimers().now() - start, 2000);
    EXPECT_TRUE(manager->hasTimedOut());
    // The finished task keeps its result, and the hanging one is represented by its failure
    // result, so a run cut short still has an entry for it.
    EXPECT_EQ(delivery->result, (QVariantMap{{"done", "yes"}, {"hung", "failed"}}));
    EXPECT_TRUE(manager->taskArray().at(1)->hasTimedOut());
}

TEST(PreClassTestManager, AnOwnerThatLetsGoStillGetsTheResult) {
    auto manager =
        ZQPreClassTestManager::manager(ZQPreClassTestManager::DefaultRunTimeoutMs, managerTestTimers());
    // Watches without owning; a shared pointer here would itself keep the manager alive and prove
    // nothing.
    QPointer<ZQPreClassTestManager> watched(manager.get());
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"late", true}}, 50));
    const auto delivery = notify(*manager);
    // The test drops its only reference while the task still has 50 ms to go. From here the run in
    // progress keeps the manager alive.
    manager.reset();
    EXPECT_TRUE(watched);
    managerTestTimers().advance(50);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_EQ(delivery->result, (QVariantMap{{"late", true}}));
    // Delivered, the run lets go of itself.
    EXPECT_TRUE(TestSupport::waitFor([&] { return watched.isNull(); }, 1000));
}

TEST(PreClassTestManager, ARunWithoutTasksAndATaskStartedElsewhere) {
    auto manager = ZQPreClassTestManager::manager();
    auto started = std::make_shared<ScriptedTask>(QVariantMap{{"elsewhere", true}}, -1);
    // The task is started before it is added, and the manager then leaves it out. It never ends,
    // so if it were taken in, the run would have to wait for its bound.
    started->startTestWithCompletion([] {});
    manager->addPreClassTestTask(started);
    EXPECT_TRUE(manager->taskArray().isEmpty());
    // A run with nothing to wait for still delivers, with an empty map, so callers need no special
    // case for it.
    const auto delivery = notify(*manager);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_TRUE(delivery->result.isEmpty());
}

} // namespace
