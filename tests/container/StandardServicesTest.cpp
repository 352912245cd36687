// The container with the program's own services: the room probes follow the
// pages, on the local platform.
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "ProbeApi.h"
#include "TestSupport.h"
#include "session/ZQUserManager.h"
#include "web/container/ZQMainWebStandardServices.h"
#include "web/container/ZQMainWebViewController.h"
#include "web/polling/ZQPollingManager.h"

#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

TEST(StandardServices, ProbesSwitchBetweenOutsideAndInsideRooms) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    PlatformApi api(platform);
    ProbeApi probes(platform);
    // The settings must point at the local platform before the container and its services are
    // made, and stay in force until the test ends.
    TestSupport::ScopedSettings settings(platform.settingsOverrides("login.html"));
    QWebEngineProfile profile;
    auto* container = new ZQMainWebViewController(platform.pageUrl("login.html"), {}, &profile);
    // The services are made from the container itself, so it has to exist first. They are set
    // before the view is loaded, so the first page already runs with them.
    container->setServices(ZQMainWebStandardServices::make(container));
    container->ensureViewLoaded();

    auto probeCalls = [&](const char* path) { return platform.requestsTo(QString::fromLatin1(path)).size(); };
    ZQPollingManager::shareInstance().tick();
    ASSERT_TRUE(TestSupport::waitFor([&] { return probeCalls(ProbeApi::OuterProbePath) >= 2; }));
    EXPECT_EQ(probeCalls(ProbeApi::InnerProbePath), 0);

    container->loadUrl(platform.pageUrl("classroom.html?classroom_id=77"));
    // The probes follow the page on top, so the test waits for the classroom state; a tick before
    // that could still probe as outside a room.
    ASSERT_TRUE(TestSupport::waitFor([&] { return container->topState() && container->topState()->isClassroom(); },
                                     20000));
    // Forgets the outer probes of the first half; otherwise the check for none at the end would
    // count them.
    platform.clearRequests();
    ZQPollingManager::shareInstance().tick();
    ASSERT_TRUE(TestSupport::waitFor([&] { return probeCalls(ProbeApi::InnerProbePath) >= 2; }));
    EXPECT_EQ(probeCalls(ProbeApi::OuterProbePath), 0);

    // Deleted by hand while the profile on the stack still exists, because Qt WebEngine requires a
    // profile to outlive its pages.
    delete container;
    ZQUserManager::sharedManager().logout();
}

} // namespace
