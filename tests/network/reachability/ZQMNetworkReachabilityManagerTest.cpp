// Reachability reports passed on to weakly held observers.
#include "network/reachability/ZQMNetworkReachabilityManager.h"
#include "FakeReachabilityMonitor.h"

#include <gtest/gtest.h>

namespace {

// Keeps the reported values in order, so a test can check both which reports arrived and how
// often.
class Observer : public QObject, public ZQMNetworkOberverProtocol {
public:
    void networkReachabilityStatusChanged(bool reachable) override { seen << reachable; }
    QList<bool> seen;
};

} // namespace

TEST(Reachability, EveryDeterminedReportReachesEveryObserver) {
    FakeReachabilityMonitor monitor;
    ZQMNetworkReachabilityManager manager(monitor);
    EXPECT_EQ(monitor.starts, 1);
    Observer first, second;
    manager.addObserver(&first);
    manager.addObserver(&second);
    // A repeated add must not double the calls: first is expected to see the same list as second.
    manager.addObserver(&first);

    // Traced: -1 and 7 are dropped, 0 gives false, 1, 2 and 2 give true, and the last 0 gives
    // false, so seven reports make five calls.
    for (int status : {-1, 0, 1, 2, 2, 7, 0})
        monitor.report(status);
    // Not determined and unknown values call nobody; repeats are passed on.
    const QList<bool> expected{false, true, true, true, false};
    EXPECT_EQ(first.seen, expected);
    EXPECT_EQ(second.seen, expected);
}

TEST(Reachability, RemovedOrDestroyedObserversHearNothing) {
    FakeReachabilityMonitor monitor;
    ZQMNetworkReachabilityManager manager(monitor);
    Observer kept, removed;
    auto* destroyed = new Observer;
    manager.addObserver(&kept);
    manager.addObserver(&removed);
    manager.addObserver(destroyed);
    manager.removeObserver(&removed);
    // Deleted without removeObserver, so the report below would reach a dangling pointer if the
    // manager did not notice the destruction.
    delete destroyed;

    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    EXPECT_EQ(kept.seen, QList<bool>{true});
    EXPECT_TRUE(removed.seen.isEmpty());
}

TEST(Reachability, ObserverRemovedDuringAReportIsNotCalled) {
    FakeReachabilityMonitor monitor;
    ZQMNetworkReachabilityManager manager(monitor);
    Observer later;
    // Removes another observer from inside its own callback, while the manager is still handing
    // out that report.
    struct Remover : Observer {
        ZQMNetworkReachabilityManager* manager;
        QObject* other;
        void networkReachabilityStatusChanged(bool reachable) override {
            Observer::networkReachabilityStatusChanged(reachable);
            manager->removeObserver(other);
        }
    } remover;
    remover.manager = &manager;
    remover.other = &later;
    // The remover is added first so that it is called first; in the other order, later would have
    // heard the report before its removal.
    manager.addObserver(&remover);
    manager.addObserver(&later);

    monitor.report(ZQReachabilityMonitor::NotReachable);
    EXPECT_EQ(remover.seen, QList<bool>{false});
    EXPECT_TRUE(later.seen.isEmpty());
}
