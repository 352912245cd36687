/*
 * Checks the width ratio, the slide-in of a presented widget and how the container behaves around
 * a native classroom window. Asking for a native room runs the fixture's factory; the container
 * then reports the window through mathVC and hides its web view until userExit undoes both. While
 * the window stands, the timeslot alert is held back and closing is refused. With a cache manager
 * set, downloads are blocked too, unless the window's block allows them.
 */
#include "DesktopContainerFixture.h"
#include "panels/ZQCheckAlert.h"
#include "web/desktop/ZQMPresentationAnimator.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ZQMMacWebViewControllerRatio, isTheContentWidthOver1920ToTwoDecimals) {
    // The comparison is exact, so the rounded values are written as floats widened to double: 1680
    // / 1920 = 0.875 gives 0.88f, which differs from the double 0.88. 0.75 and 1.0 are the same in
    // both types.
    const struct {
        double width;
        double ratio;
    } cases[] = {{1440, 0.75}, {1920, 1.0}, {1680, double(0.88f)}, {1366, double(0.71f)}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZQMMacWebViewController::screenRatioFor(c.width), c.ratio) << c.width;
}

TEST(ZQMPresentationAnimator, slidesInFromBelowByTheBoundsWidth) {
    QWidget presenting;
    presenting.resize(1200, 900);
    presenting.show();
    QWidget presented;
    ZQMPresentationAnimator().animatePresentationOfViewController(&presented, &presenting);
    EXPECT_EQ(presented.parentWidget(), &presenting);
    // The start offset is the width, 1200, although the window is only 900 high, so the widget
    // begins 300 below the bottom edge.
    EXPECT_EQ(presented.geometry(), QRect(0, 1200, 1200, 900));
    EXPECT_TRUE(TestSupport::waitFor([&] { return presented.geometry() == QRect(0, 0, 1200, 900); }));
}

// The presenting widget has a size but was never shown, and that alone leaves the other one
// without a parent.
TEST(ZQMPresentationAnimator, showsNothingWithoutAShownWindow) {
    QWidget presenting;
    presenting.resize(1200, 900);
    QWidget presented;
    ZQMPresentationAnimator().animatePresentationOfViewController(&presented, &presenting);
    EXPECT_EQ(presented.parentWidget(), nullptr);
}

TEST_F(DesktopContainer, theNativeClassroomHoldsTheTimeslotPromptBackUntilItGoes) {
    make(ZQMacWebViewController::Role::Teacher);
    container->show();
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(container->mathVC(), nullptr);
    EXPECT_EQ(classroom.mathController().data(), static_cast<QObject*>(window));
    EXPECT_TRUE(container->isRootWebViewHiden());
    // The visible area is 1440 wide by default, and 1440 / 1920 = 0.75.
    EXPECT_EQ(classroom.globalScreenRadio(), 0.75);
    // A second request while one is shown makes no second window.
    FakeClassroomWindow* first = window;
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=43&nativeType=true"));
    // The factory overwrites window whenever it runs, so an unchanged pointer shows that it did
    // not run for room 43.
    EXPECT_EQ(window, first);

    // Ten minutes ahead, in milliseconds.
    const double start = QDateTime::currentMSecsSinceEpoch() + 600000.0;
    container->showCheckAlertWithStartTime(start);
    EXPECT_EQ(container->timeslotReminder().checkAlert(), nullptr);

    window->userExit();
    EXPECT_EQ(container->mathVC(), nullptr);
    EXPECT_FALSE(container->isRootWebViewHiden());
    // The same start time now brings the alert up, so the call held back during the class did not
    // use it up.
    container->showCheckAlertWithStartTime(start);
    EXPECT_NE(container->timeslotReminder().checkAlert(), nullptr);
}

TEST_F(DesktopContainer, closesAtOnceWithoutANativeClassroomAndNeverWithOne) {
    make(ZQMacWebViewController::Role::Student);
    container->show();
    EXPECT_TRUE(container->closeWindowIfNeeded());
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(container->mathVC(), nullptr);
    // The fake window leaves the class when asked, as the real one does
    // outside a running class; the main window stays either way.
    EXPECT_FALSE(container->closeWindowIfNeeded());
}

} // namespace

namespace {

// The container tells its courseware cache manager when a class is entered
// and left, and hands the window a block that starts and stops the downloads.
TEST_F(DesktopContainer, tellsItsCacheManagerWhenAClassIsEnteredAndLeft) {
    platform.route("GET", "/vorn/api/v1/course/nativeCacheRes", [](const PlatformRequest&) {
        return PlatformResponse::json(R"({"code": 200, "data": []})");
    });
    env->loginInClassroom();
    ZQCacheManager manager({env->sender, env->user, cache->store, cache->index, cache->files, env->qos});
    make(ZQMacWebViewController::Role::Student);
    container->setCacheManager(&manager);
    container->show();
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(manager.startDownload());
    QStringList recorded;
    // The list may hold null events; they count as an empty name.
    for (const ZQQosEventPtr& event : env->qos.events())
        recorded << (event ? event->subEvent() : QString());
    EXPECT_EQ(recorded.count("ENTER_ROOM_STOP_DOWNLOAD"), 1);

    ASSERT_TRUE(window->download);
    // True lifts the block that entering the class set, and false sets it again.
    window->download(true);
    EXPECT_TRUE(manager.startDownload());
    window->download(false);
    EXPECT_FALSE(manager.startDownload());

    window->userExit();
    // The last word from the window was false, yet downloads may start: leaving lifts the block
    // whatever the window asked for before.
    EXPECT_TRUE(manager.startDownload());
    // Leaving asks for a new resource list.
    EXPECT_TRUE(TestSupport::waitFor(
        [&] { return platform.requestsTo("/vorn/api/v1/course/nativeCacheRes").size() == 1; }));
}

// Without a cache manager the window's block and the class calls reach nothing.
TEST_F(DesktopContainer, startsTheLocalServerAndHasTheWindowAddItsScript) {
    make(ZQMacWebViewController::Role::Student);
    container->show();
    // No window yet: the script calls reach nothing.
    container->configStopHttpServer();
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->download);
    window->download(true);

    container->configStartHttpServer();
    EXPECT_TRUE(cache->localServer.isRunning());
    EXPECT_TRUE(window->httpServerScripts.isEmpty());
    // The first start call brought the server up without touching the window; this one, with the
    // server already running, has the window add the script.
    container->configStartHttpServer();
    EXPECT_EQ(window->httpServerScripts, QList<bool>{true});
    container->configStopHttpServer();
    // The stop call made before there was a window left no entry; only this one adds false.
    EXPECT_EQ(window->httpServerScripts, (QList<bool>{true, false}));
}

} // namespace
