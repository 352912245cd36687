// The container with the program's own services: the room probes follow the
// pages, on the local platform.
#include "ZQMainWebStandardServices.h"
#include "CacheTestSupport.h"
#include "ClassRoomTestSupport.h"
#include "FakePinger.h"
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "ProbeApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "network/qos/ZQQoSManager.h"
#include "platform/settings/ZQSettings.h"
#include "web/container/ZQMainWebViewController.h"
#include "web/polling/ZQPollingManager.h"

#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

// Ticks only when the test calls tick().
constexpr int NeverMs = 24 * 3600 * 1000;

// One tick of the polling must probe the outer path while the login page is shown and the inner
// path once a classroom page is open, and never both. The test drives each tick by hand and counts
// the requests that reach the local platform.
TEST(StandardServices, ProbesSwitchBetweenOutsideAndInsideRooms) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    PlatformApi api(platform);
    ProbeApi probes(platform);
    TestSupport::ScopedSettings settings(platform.settingsOverrides("login.html"));
    ZQTestEnvironment env;
    ZQPollingManager polling(env.sender, NeverMs);
    // The factory yields no manager, so the services have to work without one.
    ZQQoSManagerHolder qosManager([]() -> std::unique_ptr<ZQQoSManager> { return nullptr; });
    auto pinger =
        std::make_shared<FakePinger>([](const ZQPingRequest&) { return FakePinger::output(QString()); });
    ZQMainWebStandardServices services(polling, env.route, env.user, pinger, qosManager);
    QWebEngineProfile profile;
    ClassRoomTestServices classRoom(env);
    CacheTestServices cache(env.qos);
    // The container is handed the services, settings and profile declared above, so it has to be
    // deleted before they go out of scope.
    auto* container = new ZQMainWebViewController(platform.pageUrl("login.html"),
                                                  {env.user, env.route, env.notifications, env.qos,
                                                   ZQSettings::shared(), services, env.preClassTest,
                                                   classRoom.services, cache.index, cache.localServer},
                                                  &profile);
    container->ensureViewLoaded();

    // Counts the requests since the start or since the last clearRequests().
    auto probeCalls = [&](const char* path) { return platform.requestsTo(QString::fromLatin1(path)).size(); };
    polling.tick();
    ASSERT_TRUE(TestSupport::waitFor([&] { return probeCalls(ProbeApi::OuterProbePath) >= 2; }));
    EXPECT_EQ(probeCalls(ProbeApi::InnerProbePath), 0);

    container->loadUrl(platform.pageUrl("classroom.html?classroom_id=77"));
    // The top state may still be null while the page loads, so it is tested before it is asked.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return container->topState() && container->topState()->isClassroom(); }, 20000));
    // Drops the outer probes of the first tick; otherwise the zero expected below would fail.
    platform.clearRequests();
    polling.tick();
    ASSERT_TRUE(TestSupport::waitFor([&] { return probeCalls(ProbeApi::InnerProbePath) >= 2; }));
    EXPECT_EQ(probeCalls(ProbeApi::OuterProbePath), 0);

    // A web engine profile must outlive the pages that use it, and the profile here is a local
    // that ends with this scope.
    delete container;
}

} // namespace
