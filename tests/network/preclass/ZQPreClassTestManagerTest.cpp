// The test manager: the merge of its tasks' results, and the bound of a run
// whose tasks do not end.
#include "network/preclass/ZQPreClassTestManager.h"
#include "PreClassTestSupport.h"

#include <QTimer>

namespace {

// A task that ends with its result after a while, or never (below 0).
class ScriptedTask : public ZQPreClassTestBaseTask {
public:
    ScriptedTask(QVariantMap result, int endsAfterMs, QVariantMap failure = {{"failed", true}},
                 int timeoutMs = 10000)
        : ZQPreClassTestBaseTask(timeoutMs)
        , m_result(std::move(result))
        , m_endsAfterMs(endsAfterMs)
        , m_failure(std::move(failure)) {}

protected:
    void startTest() override {
        if (m_endsAfterMs == 0)
            finish(m_result); // at once, inside the start
        else if (m_endsAfterMs > 0)
            QTimer::singleShot(m_endsAfterMs, this, [this] { finish(m_result); });
    }
    QVariantMap failureResult() const override { return m_failure; }

private:
    QVariantMap m_result;
    int m_endsAfterMs;
    QVariantMap m_failure;
};

struct Delivery {
    int calls = 0;
    QVariantMap result;
    bool onMainThread = false;
};

std::shared_ptr<Delivery> notify(ZQPreClassTestManager& manager) {
    auto delivery = std::make_shared<Delivery>();
    manager.allTaskCompletedNotify([delivery](QVariantMap result) {
        ++delivery->calls;
        delivery->result = std::move(result);
        delivery->onMainThread = QThread::currentThread() == qApp->thread();
    });
    return delivery;
}

TEST(PreClassTestManager, MergesInTheOrderOfAddingWhateverOrderTheTasksEnd) {
    auto manager = ZQPreClassTestManager::manager();
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"key", "first"}, {"a", 1}}, 60));
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"key", "second"}, {"b", 2}}, 0));
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{}, 20));
    const auto delivery = notify(*manager);
    EXPECT_EQ(delivery->calls, 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_EQ(delivery->result, (QVariantMap{{"key", "second"}, {"a", 1}, {"b", 2}}));
    EXPECT_TRUE(delivery->onMainThread);
    EXPECT_FALSE(manager->hasTimedOut());
    // A span in which no second delivery may come.
    QTest::qWait(50);
    EXPECT_EQ(delivery->calls, 1);
}

TEST(PreClassTestManager, ARunWhoseTasksDoNotEndIsDeliveredAtItsBound) {
    auto manager = ZQPreClassTestManager::manager(200);
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"done", "yes"}}, 10));
    manager->addPreClassTestTask(
        std::make_shared<ScriptedTask>(QVariantMap{{"hung", "no"}}, -1, QVariantMap{{"hung", "failed"}}));
    QElapsedTimer clock;
    clock.start();
    const auto delivery = notify(*manager);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }, 5000));
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(manager->hasTimedOut());
    EXPECT_EQ(delivery->result, (QVariantMap{{"done", "yes"}, {"hung", "failed"}}));
    EXPECT_TRUE(manager->taskArray().at(1)->hasTimedOut());
}

TEST(PreClassTestManager, AnOwnerThatLetsGoStillGetsTheResult) {
    auto manager = ZQPreClassTestManager::manager();
    QPointer<ZQPreClassTestManager> watched(manager.get());
    manager->addPreClassTestTask(std::make_shared<ScriptedTask>(QVariantMap{{"late", true}}, 50));
    const auto delivery = notify(*manager);
    manager.reset();
    EXPECT_TRUE(watched);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_EQ(delivery->result, (QVariantMap{{"late", true}}));
    // Delivered, the run lets go of itself.
    EXPECT_TRUE(TestSupport::waitFor([&] { return watched.isNull(); }, 1000));
}

TEST(PreClassTestManager, ARunWithoutTasksAndATaskStartedElsewhere) {
    auto manager = ZQPreClassTestManager::manager();
    auto started = std::make_shared<ScriptedTask>(QVariantMap{{"elsewhere", true}}, -1);
    started->startTestWithCompletion([] {});
    manager->addPreClassTestTask(started);
    EXPECT_TRUE(manager->taskArray().isEmpty());
    const auto delivery = notify(*manager);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delivery->calls > 0; }));
    EXPECT_TRUE(delivery->result.isEmpty());
}

} // namespace
