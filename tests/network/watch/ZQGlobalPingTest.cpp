// The network watch on timers the test moves on: its probes on its own
// thread, their delays, restarts on regained network, and the trace tick.
#include "network/watch/ZQGlobalPing.h"
#include "FakePinger.h"
#include "FakeReachabilityMonitor.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "network/ping/ZQSystemPinger.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"
#include "session/ZQUserManager.h"

#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// Tests move time in steps of this length, 300 ms each.
constexpr double Interval = 0.3; // seconds

// Holds what a watch needs, with time that moves only when a test advances it. The timers are
// declared first and so destroyed last, because the pinger keeps their address. Each watch is a
// local of its test and ends before these members do.
class NetworkWatch : public ::testing::Test {
protected:
    NetworkWatch()
        : settings({{ZQSettings::PublicHostFacebook, "fb.test"},
                    {ZQSettings::PublicHostGoogle, "gl.test"},
                    {ZQSettings::PublicHostBaidu, "bd.test"},
                    {ZQSettings::PublicHostQQ, "qq.test"}}) {
        // Until a test sets another responder, each host answers at once with a delay of 23.4 ms.
        pinger = std::make_shared<FakePinger>(
            [](const ZQPingRequest& r) { return FakePinger::output(FakePinger::replyText(r.host, 23.4)); }, 0,
            &timers);
        env.login(4242, ZQUserManager::Student);
    }

    // The default trace interval of 60,000 ms is far longer than the few 300 ms steps the tests
    // take, so the trace tick stays pending and does not fire among the pings.
    std::unique_ptr<ZQGlobalPing> makeWatch(int traceIntervalMs = 60000) {
        ZQGlobalPingOptions options;
        options.pingInterval = Interval;
        options.traceIntervalMs = traceIntervalMs;
        return std::make_unique<ZQGlobalPing>(pinger, monitor, env.user, env.notifications, env.qos,
                                              ZQGlobalPingHosts::configured(), options,
                                              ZQGlobalPing::Start::AtOnce, nullptr, timers);
    }
    QList<QPair<QString, QVariantMap>> events() const { return env.qos.subEvents(); }
    // Every answer out has been taken and `probes` probes wait for their next ping
    // (besides the trace tick).
    bool probesWaiting(int probes) {
        // The count must match exactly: 3 pending timers for two waiting probes, 1 when both have
        // stopped. Advancing before the probes have set their timers would move time past nothing
        // and make the next ping late.
        return waitFor([&] { return timers.pending() == 1 + probes; });
    }
    // The watch's thread has run everything asked of it so far.
    static void drainWatchThread(ZQGlobalPing& watch) {
        // A student's watch has the first probe and a teacher's the second; one of them must exist
        // already. The blocking call returns only after the calls queued before it on that thread
        // have run, and it would deadlock if made from the watch thread itself.
        QObject* probe = watch.bdPing() ? watch.bdPing() : watch.fbPing();
        QMetaObject::invokeMethod(
            probe, [] {}, Qt::BlockingQueuedConnection);
    }
    // Moves one ping interval on.
    void nextInterval() { timers.advance(qRound(Interval * 1000)); }

    ManualTimerSource timers;
    TestSupport::ScopedSettings settings;
    ZQTestEnvironment env;
    std::shared_ptr<FakePinger> pinger;
    FakeReachabilityMonitor monitor;
};

} // namespace

TEST_F(NetworkWatch, StudentProbesOnlyTheStudentPairOnTheWatchThread) {
    auto watch = makeWatch();
    EXPECT_EQ(monitor.starts, 1);
    // The probes may not exist yet when the constructor returns, so their pointers are waited for
    // before anything is read through them.
    ASSERT_TRUE(waitFor([&] { return watch->bdPing() && watch->qqPing(); }));
    EXPECT_FALSE(watch->fbPing());
    EXPECT_FALSE(watch->glPing());
    // A delay above zero shows that a reply has come back and been read, so the recorded calls can
    // now be checked.
    ASSERT_TRUE(waitFor([&] { return watch->bdPing()->delay() > 0 && watch->qqPing()->delay() > 0; }));
    EXPECT_DOUBLE_EQ(watch->bdPing()->delay(), 23.4);
    EXPECT_EQ(watch->bdPing()->host(), "bd.test");
    EXPECT_EQ(watch->qqPing()->host(), "qq.test");
    for (const auto& call : pinger->calls()) {
        EXPECT_EQ(call.thread, watch->pingThread());
        EXPECT_EQ(call.request.count, 1);
        EXPECT_EQ(call.request.timeoutMs, 1000);
    }
    // The missing probe objects are not proof enough; the pinger's record shows that the other
    // pair was not asked either.
    EXPECT_TRUE(pinger->calls("fb.test").isEmpty());
    EXPECT_TRUE(pinger->calls("gl.test").isEmpty());
}

TEST_F(NetworkWatch, TeacherProbesOnlyTheTeacherPair) {
    // The fixture has logged in a student, so the role is switched before the watch is built.
    env.user.setUserType(ZQUserManager::Teacher);
    auto watch = makeWatch();
    ASSERT_TRUE(waitFor([&] { return watch->fbPing() && watch->glPing(); }));
    EXPECT_FALSE(watch->bdPing());
    EXPECT_FALSE(watch->qqPing());
    ASSERT_TRUE(waitFor([&] { return !pinger->calls("gl.test").isEmpty(); }));
    EXPECT_TRUE(pinger->calls("bd.test").isEmpty());
}

TEST_F(NetworkWatch, SilenceGivesZeroAndTheNextPingOneIntervalLater) {
    // Only one host is silent, and it is so from its first ping; the other still answers with 5
    // ms.
    pinger->setResponder([](const ZQPingRequest& r) {
        return FakePinger::output(r.host == "bd.test" ? pingFixture("no-reply-one.out")
                                                      : FakePinger::replyText(r.host, 5));
    });
    auto watch = makeWatch();
    // The first ping goes out at the start and each step brings one more, at about 0, 300 and 600
    // ms, which gives the three calls awaited below.
    for (int interval = 0; interval < 2; ++interval) {
        ASSERT_TRUE(probesWaiting(2));
        nextInterval();
    }
    ASSERT_TRUE(waitFor([&] { return pinger->calls("bd.test").size() >= 3; }, 5000));
    EXPECT_EQ(watch->bdPing()->delay(), 0.0);
    const auto calls = pinger->calls("bd.test");
    for (int i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].atMs - calls[i - 1].atMs, Interval * 1000 - 20);
}

TEST_F(NetworkWatch, ReplyToAnotherEchoIsNotTakenAsTheAnswer) {
    auto watch = makeWatch();
    // The known delay comes first, so that the change away from 23.4 can only come from the second
    // ping.
    ASSERT_TRUE(waitFor([&] { return watch->bdPing() && watch->bdPing()->delay() == 23.4; }));
    pinger->setResponder(
        [](const ZQPingRequest& r) { return FakePinger::output(FakePinger::replyText(r.host, 99, 2)); });
    ASSERT_TRUE(probesWaiting(2));
    nextInterval();
    ASSERT_TRUE(waitFor([&] { return watch->bdPing()->delay() != 23.4; }, 3000));
    // The 99 ms of the mismatched reply must not show up; the ping counts as unanswered and gives
    // zero.
    EXPECT_EQ(watch->bdPing()->delay(), 0.0);
}

TEST_F(NetworkWatch, FailedProbeIdlesUntilTheNetworkComesBack) {
    auto watch = makeWatch();
    ASSERT_TRUE(waitFor([&] { return watch->bdPing() && watch->bdPing()->delay() == 23.4; }));
    // The output is empty and only the error text is filled. Unlike silence, which gives zero and
    // goes on, this failure keeps the old delay and stops the probe.
    pinger->setResponder(
        [](const ZQPingRequest&) { return FakePinger::output(QString(), pingFixture("unknown-host.err")); });
    const auto before = pinger->calls("bd.test").size();
    ASSERT_TRUE(probesWaiting(2));
    nextInterval();
    ASSERT_TRUE(waitFor([&] { return pinger->calls("bd.test").size() == before + 1; }, 3000));
    // Both probes failed and wait for nothing; three intervals pass.
    ASSERT_TRUE(probesWaiting(0));
    for (int interval = 0; interval < 3; ++interval)
        nextInterval();
    // A ping wrongly sent during the three steps would be recorded by the time this returns, so
    // the count below cannot pass too early.
    drainWatchThread(*watch);
    EXPECT_EQ(pinger->calls("bd.test").size(), before + 1) << "a failed probe must not ping again by itself";
    EXPECT_DOUBLE_EQ(watch->bdPing()->delay(), 23.4) << "the last delay is kept";

    pinger->setResponder(
        [](const ZQPingRequest& r) { return FakePinger::output(FakePinger::replyText(r.host, 7.5)); });
    // No time is moved after this report, so the new delay of 7.5 can only come from a ping the
    // report itself started.
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(waitFor([&] { return watch->bdPing()->delay() == 7.5; }, 3000));
}

TEST_F(NetworkWatch, ReachabilityChangesAreRecordedAndOnlyRegainRestarts) {
    auto watch = makeWatch();
    ASSERT_TRUE(waitFor([&] { return pinger->calls("qq.test").size() == 1; }));
    monitor.report(ZQReachabilityMonitor::NotReachable);
    // Lets the watch thread deal with the loss of network first; the count must still be 1
    // afterwards.
    drainWatchThread(*watch);
    EXPECT_EQ(pinger->calls("qq.test").size(), 1);
    monitor.report(ZQReachabilityMonitor::ReachableViaWWAN);
    ASSERT_TRUE(waitFor([&] { return pinger->calls("qq.test").size() == 2; }, 1000));
    // Time has not been advanced between the two calls, so their gap is far below the 300 ms of a
    // regular ping.
    EXPECT_LT(pinger->calls("qq.test")[1].atMs - pinger->calls("qq.test")[0].atMs, Interval * 1000)
        << "a regained network pings at once";

    // Both reports are recorded, the loss with code 0 and the regain with code 1, although only
    // the second one pings.
    ASSERT_EQ(events().size(), 2);
    EXPECT_EQ(events()[0].first, "USER_NETWORK_ENABLE");
    EXPECT_EQ(events()[0].second,
              (QVariantMap{{"extra", QVariantMap{{"code", 0}, {"userid", quint64(4242)}}}}));
    EXPECT_EQ(events()[1].second["extra"].toMap()["code"], 1);
}

TEST_F(NetworkWatch, RegainingTwiceKeepsOnePingPerInterval) {
    auto watch = makeWatch();
    ASSERT_TRUE(waitFor([&] { return pinger->calls("bd.test").size() == 1; }));
    // The first ping went out at time 0. One millisecond more puts the start of counting at 1, so
    // the comparison with >= leaves that ping out.
    timers.advance(1);
    const qint64 from = pinger->nowMs();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    drainWatchThread(*watch);
    const auto since = [&] {
        QList<qint64> times;
        for (const auto& call : pinger->calls("bd.test")) {
            if (call.atMs >= from)
                times << call.atMs;
        }
        return times;
    };
    // Four intervals, in which at most one ping per interval may go out: both
    // restarts ping at once (the second replacing the first), then one ping
    // per interval.
    for (int interval = 0; interval < 4; ++interval) {
        ASSERT_TRUE(probesWaiting(2));
        nextInterval();
    }
    ASSERT_TRUE(probesWaiting(2));
    // At most two restart pings and four interval pings, six in all; a timer left over from the
    // first restart would push the count above this.
    EXPECT_LE(since().size(), 2 + 4);
    ASSERT_TRUE(waitFor([&] { return since().size() >= 4; }, int(Interval * 1000 * 6)));
    const QList<qint64> times = since();
    // The check starts at index 2 because the first two times may both be restart pings at the
    // same moment. For 1, 1, 301 the first gap checked is 301 - 1 = 300, above the limit of 280.
    for (int i = 2; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], Interval * 1000 - 20) << i;
}

TEST_F(NetworkWatch, TraceTickCarriesItsParityOnTheMainThread) {
    QObject observer;
    QList<QPair<int, qint64>> ticks;
    env.notifications.addObserver(ZQNotificationNames::TraceTime, &observer, [&](const ZQNotification& n) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_FALSE(n.object.isValid());
        ticks << qMakePair(n.userInfo.value(ZQNotificationNames::TraceTimeInfoKey).toInt(), timers.now());
    });
    auto watch = makeWatch(100);
    // One millisecond short of the interval. Queued calls are let through before the list is
    // checked, so a tick that came too early would be seen.
    timers.advance(99);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_TRUE(ticks.isEmpty());
    // 99 + 201 = 300, which makes the ticks of 100, 200 and 300 due and gives the parities 0, 1,
    // 0.
    timers.advance(201);
    ASSERT_TRUE(waitFor([&] { return ticks.size() >= 3; }, 3000));
    EXPECT_EQ(ticks[0].first, 0);
    EXPECT_EQ(ticks[1].first, 1);
    EXPECT_EQ(ticks[2].first, 0);
    // The time is read when the notification is delivered, which can be later than the tick was
    // due, so only a lower bound is set.
    EXPECT_GE(ticks[0].second, 90) << "the first tick comes one interval after creation";
    EXPECT_GE(watch->traceCount(), 3);
}

TEST_F(NetworkWatch, ProbesLoopbackWithTheRealTool) {
    // These hosts must be in place before the watch is built, because the configured hosts are
    // read in its constructor call.
    TestSupport::ScopedSettings hosts(
        {{ZQSettings::PublicHostBaidu, "127.0.0.1"}, {ZQSettings::PublicHostQQ, "localhost"}});
    // No manual timers are passed here and the pinger runs the system tool, so this test waits in
    // real time, up to 15 seconds.
    ZQGlobalPing watch(std::make_shared<ZQSystemPinger>(), monitor, env.user, env.notifications, env.qos,
                       ZQGlobalPingHosts::configured());
    ASSERT_TRUE(waitFor([&] { return watch.bdPing() && watch.qqPing(); }));
    ASSERT_TRUE(waitFor([&] { return watch.bdPing()->delay() > 0 && watch.qqPing()->delay() > 0; }, 15000));
    EXPECT_LT(watch.bdPing()->delay(), 1000.0);
}
