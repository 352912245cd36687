// The line switch: which URLs move onto which line, and when the application is told.
#include "network/route/ZQSwitchRoute.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"

#include <gtest/gtest.h>

namespace {

const QStringList Hosts{"class.main.test", "www.main.test", "class.second.test", "www.second.test"};

// Records the switch notifications and the QoS events of one switch.
class RouteFixture : public ::testing::Test {
protected:
    RouteFixture() {
        env.notifications.addObserver(ZQNotificationNames::SwitchRoute, &observer,
                                      [this](const ZQNotification& n) { notifications << n.object; });
    }
    QList<QPair<QString, QVariantMap>> events() const { return env.qos.subEvents(); }

    // Declared before env, so it outlives the environment it is registered with.
    QObject observer;
    ZQTestEnvironment env;
    ZQSwitchRoute route{Hosts, env.notifications, env.qos};
    QVariantList notifications;
};

} // namespace

TEST_F(RouteFixture, NoLineAtStartRewritesNothing) {
    EXPECT_EQ(route.routeType(), 0u);
    EXPECT_EQ(route.currentLine(), 2);
    for (const char* url : {"http://class.main.test/room", "http://www.main.test/home",
                            "https://www.second.test/", "https://other.test/"})
        EXPECT_TRUE(route.shouldSwitchUrl(QUrl(url)).isEmpty()) << url;
}

TEST_F(RouteFixture, RewritesOntoTheLineHostAndScheme) {
    // A URL moves only if its host is exactly one of the four, so api.main.test stays. Scheme and
    // host are replaced together; user, port, path, query and fragment are kept, so port 8443
    // survives the move from https to http. A URL already on the line's host and scheme gives an
    // empty result, while the right host with the wrong scheme is still rewritten.
    const struct {
        quint64 line;
        const char* url;
        const char* expected; // empty: left alone
    } cases[] = {
        {1, "https://www.main.test/student/home?id=7&x=%20y#top",
         "http://class.main.test/student/home?id=7&x=%20y#top"},
        {1, "http://class.main.test/room", ""},
        {1, "https://class.main.test/room", "http://class.main.test/room"},
        {1, "https://user@www.second.test:8443/a/b", "http://user@class.main.test:8443/a/b"},
        {1, "https://other.test/page", ""},
        {1, "https://api.main.test/page", ""},
        {2, "https://www.main.test/home", ""},
        {2, "http://www.main.test/home?q=1", "https://www.main.test/home?q=1"},
        {2, "http://class.second.test/c", "https://www.main.test/c"},
        {3, "https://www.main.test/x", "http://class.second.test/x"},
        {3, "http://class.second.test/x", ""},
        {4, "http://class.main.test/room#seat", "https://www.second.test/room#seat"},
        {4, "https://www.second.test/", ""},
        {4, "about:blank", ""},
    };
    for (const auto& c : cases) {
        // A new switch for each row, so that no line carries over from the row before.
        ZQSwitchRoute fresh(Hosts, env.notifications, env.qos);
        if (c.line == 2)
            fresh.switchRoute(1); // line 2 from no line would be no switch at all
        fresh.switchRoute(c.line);
        EXPECT_EQ(fresh.shouldSwitchUrl(QUrl(c.url)), QString::fromUtf8(c.expected))
            << c.line << " " << c.url;
    }
}

TEST_F(RouteFixture, SwitchNotifiesOnceWithTheHomeUrlBeforeIt) {
    route.switchRoute(2);
    EXPECT_TRUE(notifications.isEmpty());

    // The home URL has to be set before the switch, which passes it on as it was given, not
    // rewritten to the new line, and then forgets it.
    route.setHomeUrl("https://www.main.test/teacher/home");
    route.switchRoute(1);
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications[0].toString(), "https://www.main.test/teacher/home");
    EXPECT_TRUE(route.homeUrl().isEmpty());
    EXPECT_EQ(route.currentLine(), 1);
    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(events()[0].first, "ROUTE_ACTIVE_SWITCH");
    // The event names the new line by scheme and host alone, without a path.
    EXPECT_EQ(events()[0].second, (QVariantMap{{"extra", QVariantMap{{"url", "http://class.main.test"}}}}));

    // Choosing the current line again tells nobody.
    route.switchRoute(1);
    EXPECT_EQ(notifications.size(), 1);

    // The first switch used up the home URL, so this notification carries an invalid value.
    route.switchRoute(4);
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_FALSE(notifications[1].isValid()) << "no home page was remembered";
    EXPECT_EQ(events().last().second["extra"].toMap()["url"], "https://www.second.test");
}

TEST_F(RouteFixture, FrozenLineIgnoresSwitchesButStillResets) {
    route.switchRoute(3);
    route.mvpRunning();
    route.switchRoute(1);
    EXPECT_EQ(route.currentLine(), 3);
    EXPECT_EQ(notifications.size(), 1);

    route.setHomeUrl("https://www.main.test/home");
    route.resetRoute();
    EXPECT_EQ(route.routeType(), 0u);
    EXPECT_TRUE(route.homeUrl().isEmpty());
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_FALSE(notifications[1].isValid());
    EXPECT_TRUE(route.isMVPRunning());
    route.switchRoute(4);
    EXPECT_EQ(route.currentLine(), 2);
}

TEST_F(RouteFixture, LineOutsideOneToFourActsAsLineTwo) {
    route.switchRoute(7);
    EXPECT_EQ(route.routeType(), 7u);
    EXPECT_EQ(route.currentLine(), 2);
    EXPECT_EQ(route.shouldSwitchUrl(QUrl("http://class.main.test/a")), "https://www.main.test/a");
    EXPECT_EQ(events().last().second["extra"].toMap()["url"], "https://www.main.test");
}

TEST(Route, HostsComeFromTheSettingsAndServePlatformPages) {
    // Four different names, so that a host read from the wrong key or put in the wrong place shows
    // up. The order is the one the constructor takes: classroom, web, second classroom, second
    // web.
    TestSupport::ScopedSettings settings({{ZQSettings::LineClassroomHost, "l1.test"},
                                          {ZQSettings::LineWebHost, "l2.test"},
                                          {ZQSettings::LineSecondClassroomHost, "l3.test"},
                                          {ZQSettings::LineSecondWebHost, "l4.test"}});
    EXPECT_EQ(ZQSwitchRoute::configuredHosts(), QStringList({"l1.test", "l2.test", "l3.test", "l4.test"}));
    // The bridge accepts pages from every line's host.
    EXPECT_TRUE(ZQSettings::shared().isPlatformHost(QUrl("https://l4.test/room")));
}
