/*
 * Checks how the system's reachability and transport medium become one status, and when that
 * status is reported. A fake source plays the system and a manual timer source the clock, so a
 * test changes the network, moves time by hand and reads what arrived through statusChanged. A
 * change is reported once its settling window has run out, and only if it gives a determined
 * status other than the last one reported. The remaining tests cover a source that fails to load
 * and a monitor held until its release.
 */
#include "network/reachability/ZQNetworkInformationMonitor.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Reachability, SystemStatesMapOntoReachability) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // A local-only link counts as not reachable even on Ethernet. Once reachability is Site or
    // Online, the medium only separates cellular from the rest, so Ethernet and an unknown medium
    // give the Wi-Fi status too.
    const struct {
        R reachability;
        M medium;
        int status;
    } cases[] = {
        {R::Unknown, M::Ethernet, ZQReachabilityMonitor::NotDetermined},
        {R::Disconnected, M::Unknown, ZQReachabilityMonitor::NotReachable},
        {R::Local, M::Ethernet, ZQReachabilityMonitor::NotReachable},
        {R::Site, M::WiFi, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Ethernet, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Unknown, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Cellular, ZQReachabilityMonitor::ReachableViaWWAN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQNetworkInformationMonitor::statusFor(c.reachability, c.medium), c.status)
            << int(c.reachability) << " " << int(c.medium);
}

namespace {

using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

// The system's network information as a test sets it: a change emits the
// signal of each figure that moved, reachability first, as the system does.
class FakeNetworkInformation : public ZQNetworkInformationSource {
public:
    bool load() override {
        // Counted so that a test can tell whether a held monitor has touched the source yet.
        ++loads;
        return loadable;
    }
    R reachability() const override { return m_reachability; }
    M transportMedium() const override { return m_medium; }

    void change(R reachability, M medium) {
        const bool reachabilityMoved = reachability != m_reachability;
        const bool mediumMoved = medium != m_medium;
        // Both figures are stored before either signal goes out, so a slot run by the first signal
        // already reads the new medium.
        m_reachability = reachability;
        m_medium = medium;
        if (reachabilityMoved)
            Q_EMIT reachabilityChanged();
        if (mediumMoved)
            Q_EMIT transportMediumChanged();
    }

    bool loadable = true;
    int loads = 0;

private:
    // The source starts disconnected, so the first reading gives NotReachable, and a change to
    // these same two values emits nothing.
    R m_reachability = R::Disconnected;
    M m_medium = M::Unknown;
};

struct Monitored {
    explicit Monitored(int settleMs, ZQNetworkInformationMonitor::Start start =
                                         ZQNetworkInformationMonitor::Start::WhenAsked)
        : settleMs(settleMs) {
        auto owned = std::make_unique<FakeNetworkInformation>();
        // The plain pointer is taken before the move below hands ownership to the monitor; it
        // stays usable as long as the monitor keeps the source.
        source = owned.get();
        monitor =
            std::make_unique<ZQNetworkInformationMonitor>(std::move(owned), settleMs, start, nullptr, timers);
        // Connected before a test calls startMonitoring, so the first report is caught. The slot
        // holds this object's address, so a Monitored must stay where it was built.
        QObject::connect(monitor.get(), &ZQReachabilityMonitor::statusChanged,
                         [this](ZQReachabilityMonitor::Status status) { reports << status; });
    }
    // Lets every pending report out: the first reading, queued on the main
    // thread, and a change whose settling window then runs out.
    void flushReports() {
        // A failed assertion here only leaves this helper; the calling test goes on.
        ASSERT_TRUE(TestSupport::waitForQueuedCalls());
        timers.advance(settleMs);
    }

    const int settleMs;
    // Declared before the monitor that uses it, so it is destroyed after it.
    ManualTimerSource timers;
    FakeNetworkInformation* source;
    std::unique_ptr<ZQNetworkInformationMonitor> monitor;
    QList<int> reports;
};

} // namespace

TEST(Reachability, OneReportPerChangeOfStatus) {
    Monitored m(10);
    m.monitor->startMonitoring();
    m.flushReports();
    ASSERT_EQ(m.reports, QList<int>{ZQReachabilityMonitor::NotReachable});

    // Each row starts from the state the row above left, so their order matters. Wire to Wi-Fi
    // reports nothing because both have the same status. The unsure backend is not reported
    // either, so the last row is compared with NotReachable and makes a report.
    const struct {
        const char* name;
        R reachability;
        M medium;
        QList<int> reports;
    } steps[] = {
        {"link up on a wire, both signals",
         R::Online,
         M::Ethernet,
         {ZQReachabilityMonitor::ReachableViaWiFi}},
        {"wire to Wi-Fi without a loss", R::Online, M::WiFi, {}},
        {"Wi-Fi to cellular", R::Online, M::Cellular, {ZQReachabilityMonitor::ReachableViaWWAN}},
        {"cellular to Wi-Fi", R::Online, M::WiFi, {ZQReachabilityMonitor::ReachableViaWiFi}},
        {"Wi-Fi to a site-only wire", R::Site, M::Ethernet, {}},
        {"link gone, both signals", R::Disconnected, M::Unknown, {ZQReachabilityMonitor::NotReachable}},
        {"backend unsure", R::Unknown, M::Unknown, {}},
        {"back on Wi-Fi", R::Online, M::WiFi, {ZQReachabilityMonitor::ReachableViaWiFi}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m.reports.clear();
        m.source->change(step.reachability, step.medium);
        m.flushReports();
        EXPECT_EQ(m.reports, step.reports);
    }
}

// The system may give the two signals of one link coming up in separate turns
// of the event loop: reachability alone, before the medium is known, would
// read as Wi-Fi or wire and make a report of its own.
TEST(Reachability, SignalsOfOneChangeInSeparateTurnsMakeOneReport) {
    Monitored m(200);
    m.monitor->startMonitoring();
    m.flushReports();
    m.reports.clear();

    m.source->change(R::Online, M::Unknown);
    // Less than the settling, before the next change.
    m.timers.advance(20);
    m.source->change(R::Online, M::Cellular);
    // This is 20 + 179 = 199 ms after the first change, one short of the window.
    m.timers.advance(179);
    EXPECT_TRUE(m.reports.isEmpty());
    // Now 200 ms have passed since the first change but only 180 since the second: a change inside
    // the window does not restart it, and the report carries the state at its end.
    m.timers.advance(1);
    ASSERT_TRUE(!m.reports.isEmpty());
    // Longer than another whole window, to show that the second change left no report of its own
    // behind.
    m.timers.advance(250);
    EXPECT_EQ(m.reports, QList<int>{ZQReachabilityMonitor::ReachableViaWWAN});
}

TEST(Reachability, WithoutABackendTheNetworkIsReachable) {
    Monitored m(10);
    m.source->loadable = false;
    m.monitor->startMonitoring();
    // Asking twice must not report twice: a single report is expected below.
    m.monitor->startMonitoring();
    // Once loading has failed, the source's disconnected state is not reported; the reachable
    // status stands.
    m.source->change(R::Disconnected, M::Ethernet);
    m.flushReports();
    EXPECT_EQ(m.reports, QList<int>{ZQReachabilityMonitor::ReachableViaWiFi});
}

TEST(Reachability, AHeldMonitorStartsWatchingAtItsRelease) {
    // Whether the watch is asked for before the release or only after it.
    for (const bool askedBefore : {true, false}) {
        Monitored m(10, ZQNetworkInformationMonitor::Start::OnRelease);
        // Changed while the monitor is held: nothing is reported now, but the first reading after
        // the release must show this state and not the initial one.
        m.source->change(R::Online, M::Ethernet);
        if (askedBefore)
            m.monitor->startMonitoring();
        m.flushReports();
        EXPECT_EQ(m.source->loads, 0) << askedBefore;
        EXPECT_TRUE(m.reports.isEmpty()) << askedBefore;

        m.monitor->release();
        m.flushReports();
        // Release alone does not start the watch; it only lets an earlier or later request take
        // effect.
        if (!askedBefore) {
            EXPECT_TRUE(m.reports.isEmpty());
            m.monitor->startMonitoring();
            m.flushReports();
        }
        EXPECT_EQ(m.source->loads, 1) << askedBefore;
        EXPECT_EQ(m.reports, QList<int>{ZQReachabilityMonitor::ReachableViaWiFi}) << askedBefore;
    }
}
