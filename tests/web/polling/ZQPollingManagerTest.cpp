// The polling manager's tick and its keyed tasks.
#include "web/polling/ZQPollingManager.h"
#include "PollingTestSupport.h"
#include "TestSupport.h"
#include "http/ZQRequestManager.h"
#include "web/polling/ZQRoomPollingTask.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

namespace {

// Owner stands in for the object that asks for polling. The tasks get it as their delegate, and it
// records the key of each finish it is told of.
class Owner : public ZQPollingTaskDelegate {
public:
    QList<QString> finished;
    QJsonValue userInfo() const override { return QJsonObject{{"who", "owner"}}; }
    void taskofDidFinished(const QString& key, const QVariant&,
                           const std::optional<ZQRequestError>&) override {
        finished << key;
    }
};

} // namespace

TEST(PollingManager, TicksAtCreationAndByTen) {
    ZQRequestManager sender;
    ZQPollingManager manager(sender, NeverMs);
    // No tick() has been called yet, so the 10 comes from a tick the constructor makes itself. The
    // explicit tick below then takes it from 10 to 20.
    EXPECT_EQ(manager.timePass(), 10);
    EXPECT_TRUE(manager.timer().isActive());
    EXPECT_EQ(manager.timer().interval(), NeverMs);
    manager.tick();
    EXPECT_EQ(manager.timePass(), 20);
    // The program's manager, made without an interval, ticks every 10 s.
    EXPECT_EQ(ZQPollingManager(sender).timer().interval(), 10000);
}

TEST(PollingManager, TimerDrivesTheTicks) {
    ZQRequestManager sender;
    ZQPollingManager manager(sender, 40);
    EXPECT_EQ(manager.timePass(), 10);
    // From 10, reaching 40 takes three timer ticks, about 120 ms at this interval, so 3000 ms
    // leaves ample room for a slow machine.
    ASSERT_TRUE(waitFor([&] { return manager.timePass() >= 40; }, 3000));
    EXPECT_EQ(manager.timePass() % 10, 0);
}

TEST(PollingManager, KeysMakeTasksOnlyFromTheTable) {
    ZQRequestManager sender;
    ZQPollingManager manager(sender, NeverMs);
    Owner owner;
    const struct {
        const char* key;
        bool made;
        bool inside;
        bool tencent;
    } cases[] = {
        {"ZQ_POLLING_ROOM_INSIDE_TENCENT", true, true, true},
        {"ZQ_POLLING_ROOM_INSIDE_ALI", true, true, false},
        {"ZQ_POLLING_ROOM_OUTSIDE_TENCENT", true, false, true},
        {"ZQ_POLLING_ROOM_OUTSIDE_ALI", true, false, false},
        {"ZQ_POLLING_ROOM_OUTSIDE", false, false, false},
        {"zq_polling_room_inside_ali", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(manager.addTaskByKey(c.key, &owner), c.made);
        // qobject_cast gives null for a null task as well as for one of another class, so one
        // check covers both a refused key and a wrong type.
        auto* task = qobject_cast<ZQRoomPollingTask*>(manager.task(c.key));
        ASSERT_EQ(task != nullptr, c.made);
        if (!task)
            continue;
        EXPECT_EQ(task->taskIdentifier(), c.key);
        EXPECT_EQ(task->isTencent(), c.tencent);
        EXPECT_EQ(qobject_cast<ZQRoomInsidePollingTask*>(task) != nullptr, c.inside);
        // A new task is paused but already valid. Having a delegate makes it eligible, and only a
        // resume makes it work.
        EXPECT_FALSE(task->working());
        EXPECT_TRUE(task->isTaskValide());
    }
    // Four of the seven keys are in the table. The three refused ones must leave no entry behind,
    // not even an empty one.
    EXPECT_EQ(manager.keys().size(), 4);
}

TEST(PollingManager, ReplacedAndOrphanedTasksLeave) {
    ZQRequestManager sender;
    ZQPollingManager manager(sender, NeverMs);
    Owner first;
    auto second = std::make_unique<Owner>();
    ASSERT_TRUE(manager.addTaskByKey(ZQ_POLLING_ROOM_INSIDE_ALI, &first));
    // The manager may free the replaced task at once or later, so it is watched through a
    // QPointer. If it still exists after the replacement, it must at least no longer be valid.
    QPointer<ZQPollingTask> old = manager.task(ZQ_POLLING_ROOM_INSIDE_ALI);
    ASSERT_TRUE(manager.addTaskByKey(ZQ_POLLING_ROOM_INSIDE_ALI, second.get()));
    EXPECT_NE(manager.task(ZQ_POLLING_ROOM_INSIDE_ALI), old.data());
    if (old) {
        EXPECT_FALSE(old->isTaskValide());
    }

    // An owner that goes away without removing its task loses it at the next tick.
    second.reset();
    // The end of the owner does not remove the entry by itself. The task is still listed here, and
    // the tick is what finds it orphaned and drops it.
    EXPECT_NE(manager.task(ZQ_POLLING_ROOM_INSIDE_ALI), nullptr);
    manager.tick();
    EXPECT_EQ(manager.task(ZQ_POLLING_ROOM_INSIDE_ALI), nullptr);

    // Pause, resume and remove ignore keys without a task.
    manager.pauseTaskBy("nothing");
    manager.resumeTaskBy("nothing");
    manager.removeTaskBy("nothing");
}
