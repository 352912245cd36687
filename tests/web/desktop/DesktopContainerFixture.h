/*
 * Builds a desktop container over a locally served platform and gives each test handles on what
 * the container reaches. SetUp makes the settings, environment and services from the bottom up; a
 * test then picks a role and calls make, which wires them into the two contexts the container
 * takes. Requests to open something outside collect in the workspace's list, and a classroom
 * window made at the container's demand turns up in the window member.
 */
#pragma once

// A desktop or top container on its own as a window, with fakes for its
// services, the outside world and the native classroom window; the screen's
// visible area is the test's.
#include "../container/MainContainerFixture.h"
#include "ClassRoomTestSupport.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "platform/desktop/ZQWorkspace.h"
#include "web/desktop/ZQMMacWebViewController.h"

class FakeWorkspace : public ZQWorkspace {
public:
    bool openURL(const QUrl& url) override {
        opened << "default " + url.toString(QUrl::FullyEncoded);
        return true;
    }
    // The attempt is logged even when the answer is false, so a fallback to the default browser
    // shows as two entries in order.
    bool openURLWithApplication(const QUrl& url, const QString& bundleIdentifier) override {
        opened << bundleIdentifier + " " + url.toString(QUrl::FullyEncoded);
        return namedBrowserInstalled;
    }
    bool openPrivacySettings() override {
        opened << "privacy";
        return false;
    }
    QStringList opened;
    bool namedBrowserInstalled = true;
};

// Opens the container's hooks to the tests.
class TestTopContainer : public ZQMMacWebViewController {
public:
    using ZQMMacWebViewController::exitApplication;
    using ZQMMacWebViewController::openBrowser;
    using ZQMMacWebViewController::ZQMMacWebViewController;
};

class DesktopContainer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        // The overrides are taken from the running platform, so it has to start first.
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides("plain.html"));
        env = std::make_unique<ZQTestEnvironment>();
        classRoom = std::make_unique<ClassRoomTestServices>(*env);
        cache = std::make_unique<CacheTestServices>(env->qos);
    }
    void TearDown() override {
        // The container was built on the classroom services, so it goes before them. A test that
        // deletes it itself must reset the pointer, or it is deleted twice.
        delete container;
        classRoom.reset();
    }

    // An earlier container is not deleted here; the caller does that before calling again.
    void make(ZQMacWebViewController::Role role, const QRect& visible = QRect(0, 0, 1440, 878)) {
        visibleArea = visible;
        const ZQMainWebContext main{
            env->user, env->route,        env->notifications,  env->qos,     ZQSettings::shared(),
            services,  env->preClassTest, classRoom->services, cache->index, cache->localServer};
        const ZQMacWebContext desktop{
            classroom, env->location, env->sender, env->userDefaults, workspace, [this](const QWidget*) {
                ZQScreenArea area;
                // Read at each call, so a later change of visibleArea reaches the next query.
                area.visibleFrame = visibleArea;
                return area;
            }};
        container = new TestTopContainer(platform.pageUrl("plain.html"), role, main, desktop);
        container->setMathViewControllerFactory([this](const QString& url) {
            window = new FakeClassroomWindow(url);
            return window;
        });
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    FakeServices services;
    FakeWorkspace workspace;
    ZQClassroomContext classroom{std::make_unique<ZQNoAudioFileManager>()};
    std::unique_ptr<ClassRoomTestServices> classRoom;
    std::unique_ptr<CacheTestServices> cache;
    QRect visibleArea;
    FakeClassroomWindow* window = nullptr;
    TestTopContainer* container = nullptr;
};
