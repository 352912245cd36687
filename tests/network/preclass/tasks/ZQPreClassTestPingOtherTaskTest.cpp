// The site ping task: four public sites at once, the in-room variant of each
// role, lost probes and sites that never answer.
#include "network/preclass/tasks/ZQPreClassTestPingOtherTask.h"
#include "PreClassTestSupport.h"

namespace {

// Tests the site ping task with scripted answers: the full run asks all four configured sites, and
// the in-room variant only the two that belong to the user's role. Results are nested under one
// key, which sites unpacks, while pingedHosts shows who was really asked. Reading the printed ping
// output is tested apart from the task through the static valueFor. The user must be logged in
// with the role before the in-room variant starts.
class SitePingTask : public PreClassFixture {
protected:
    QVariantMap sites(const ZQPreClassTestBaseTask& task) const {
        return task.resultInfoDict().value("pingThirdParty").toMap();
    }
    QStringList pingedHosts() const {
        QStringList hosts;
        for (const ZQPingRequest& request : pinger->requests())
            hosts << request.host;
        // Sorted so the order of asking does not matter. Duplicates stay, so a site pinged twice
        // would show.
        hosts.sort();
        return hosts;
    }
};

TEST(SitePingValue, MeanOverThreeProbesAndNoneForALostOne) {
    const QString reply = QStringLiteral("64 bytes from 1.2.3.4: icmp_seq=%1 ttl=57 time=%2 ms\n");
    // Three replies give (10 + 20.5 + 30) / 3 = 20.17, and two give (12 + 15) / 3 = 9.00. A line
    // reporting a time-out voids the whole output: the one reply of 12 would otherwise give 4.00.
    const struct {
        const char* name;
        QString output;
        const char* value;
    } cases[] = {
        {"three replies", reply.arg(1).arg(10.0) + reply.arg(2).arg(20.5) + reply.arg(3).arg(30.0), "20.17"},
        // A lost probe counts as no time, the mean still over three.
        {"two replies", reply.arg(1).arg(12.0) + reply.arg(3).arg(15.0), "9.00"},
        {"a probe reported lost", reply.arg(1).arg(12.0) + "Request timeout for icmp_seq 2\n", "0.00"},
        {"nothing printed", QString(), "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQPreClassTestPingOtherTask::valueFor(c.output), c.value) << c.name;
}

TEST_F(SitePingTask, PingsTheFourConfiguredSitesAtOnce) {
    pinger->set("qq.test", {20.0, 10});
    // A ping without a reply: google must give 0.00 without holding up or changing the other
    // three.
    pinger->set("google.test", {-1, 10});
    pinger->set("facebook.test", {150.25, 30});
    pinger->set("baidu.test", {1.5, 0});
    ZQPreClassTestPingOtherTask task(pinger, env.user);
    TaskRun run;
    run.start(task);
    // Every site is asked before any answer comes.
    EXPECT_EQ(pinger->runs(), 4);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(sites(task),
              (QVariantMap{{"qq", "20.00"}, {"google", "0.00"}, {"facebook", "150.25"}, {"baidu", "1.50"}}));
    for (const ZQPingRequest& request : pinger->requests()) {
        EXPECT_EQ(request.count, 3);
        EXPECT_EQ(request.timeoutMs, 3000);
    }
    EXPECT_EQ(pingedHosts(), (QStringList{"baidu.test", "facebook.test", "google.test", "qq.test"}));
}

TEST_F(SitePingTask, TheInRoomVariantPingsTheRolesTwoSitesAndGivesZeroForTheOthers) {
    // A site that is not asked gives "0", which differs from the "0.00" of a site that was asked
    // and stayed silent.
    const struct {
        ZQUserManager::UserType role;
        QStringList hosts;
        QVariantMap sites;
    } cases[] = {
        {ZQUserManager::Teacher,
         {"facebook.test", "google.test"},
         {{"google", "12.50"}, {"facebook", "12.50"}, {"qq", "0"}, {"baidu", "0"}}},
        {ZQUserManager::Student,
         {"baidu.test", "qq.test"},
         {{"qq", "12.50"}, {"baidu", "12.50"}, {"google", "0"}, {"facebook", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.role));
        env.login(77, c.role);
        // A new pinger for each role, so that pingedHosts does not include the hosts of the row
        // before.
        pinger = std::make_shared<ScriptedPinger>();
        pinger->setFallback({12.5, 0});
        ZQPreClassTestPingOtherTask task(pinger, env.user);
        TaskRun run;
        run.begin(
            [&](ZQPreClassTestBaseTask::Completion done) { task.startPingTaskInRoomWithCompletion(done); });
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(sites(task), c.sites);
        EXPECT_EQ(pingedHosts(), c.hosts);
    }
}

TEST_F(SitePingTask, SitesThatNeverAnswerCountAsSilentAtTheTimeOut) {
    pinger->set("qq.test", {30.0, 0});
    pinger->set("google.test", {-1, -1});
    pinger->set("facebook.test", {-1, -1});
    // The two silent sites keep the task open until its 200 ms are over. The answers already in by
    // then are kept. baidu is not scripted here, so its 12.50 is the pinger's fallback figure.
    ZQPreClassTestPingOtherTask task(pinger, env.user, ZQPreClassTestPingOtherTask::configuredSites(), 200);
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(task.hasTimedOut());
    EXPECT_EQ(sites(task),
              (QVariantMap{{"qq", "30.00"}, {"google", "0.00"}, {"facebook", "0.00"}, {"baidu", "12.50"}}));
}

} // namespace
