// The real program, offscreen, against the local platform.
#include "TandeoMac.h"
#include "GrabArtefact.h"
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "ProbeApi.h"
#include "TestSupport.h"
#include "ZQSingleInstance.h"
#include "ZQTestEnvironment.h"
#include "ZQWebRootViewController.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/window/ZQNativeMathViewController.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "web/container/ZQMainWebPage.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// The views of the kind that show in the window.
template <class View> QList<View*> visibleIn(QWidget* window) {
    QList<View*> found;
    for (View* view : window->findChildren<View*>()) {
        if (view->isVisibleTo(window) && view->width() > 0)
            found << view;
    }
    return found;
}

ZQScreenAreaSource fixedArea(const QRect& visible) {
    return [visible](const QWidget*) {
        ZQScreenArea area;
        area.visibleFrame = visible;
        return area;
    };
}

class TandeoMacEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::SettingsFile>(platform.settingsOverrides("login.html"));
    }

    bool waitForPage(TandeoMac& program, const QString& pathEnd) {
        return TestSupport::waitFor(
            [&] {
                ZQWebRootViewController* root = program.window.webRootViewController();
                return root && root->page() && root->page()->url().path().endsWith(pathEnd) &&
                       !root->page()->isLoading();
            },
            30000);
    }
    static QAction* lineSwitching(TandeoMac& program) {
        for (QAction* item : program.window.menuBar()->actions()) {
            if (item->text() == "Line switching")
                return item;
        }
        return nullptr;
    }

    LocalPlatform platform;
    PlatformApi api{platform};
    ProbeApi probes{platform};
    std::unique_ptr<TestSupport::SettingsFile> settings;
};

TEST_F(TandeoMacEndToEnd, opensOnLoginLogsInAndPresentsTheNativeClassroomOnceUntilDismissed) {
    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.show();
    ASSERT_TRUE(waitForPage(program, "/pages/login.html"));
    EXPECT_EQ(program.window.size(), QSize(1160, 870));
    ZQWebRootViewController* root = program.window.webRootViewController();
    EXPECT_FALSE(program.services.user.isWebLogin());

    // The login page's link leads to the home page, which sets the login cookie.
    root->page()->runJavaScript("document.getElementById('enter').click()");
    ASSERT_TRUE(TestSupport::waitFor([&] { return program.services.user.isWebLogin(); }, 30000));
    ASSERT_TRUE(waitForPage(program, "/pages/students/home.html"));
    EXPECT_EQ(program.window.size(), QSize(1160, 870));

    const QString classroom = platform.pageUrl("classroom.html?classroom_id=77&nativeType=true");
    root->loadUrl(classroom);
    ASSERT_TRUE(TestSupport::waitFor([&] { return root->mathVC() != nullptr; }, 30000));
    root->loadUrl(classroom);
    QTest::qWait(1000);
    EXPECT_EQ(root->findChildren<ZQNativeMathViewController*>().size(), 1);
    EXPECT_EQ(root->mathVC()->classroomId(), "77");
    // The classroom takes the whole visible area; the page and the line menu step aside.
    EXPECT_EQ(program.window.size(), QSize(1440, 870));
    EXPECT_FALSE(root->webView()->isVisible());
    ASSERT_NE(lineSwitching(program), nullptr);
    EXPECT_FALSE(lineSwitching(program)->isVisible());
    EXPECT_TRUE(root->mathVC()->widget()->isVisible());

    // The close button leaves the class and keeps the window.
    program.window.close();
    ASSERT_TRUE(TestSupport::waitFor([&] { return root->mathVC() == nullptr; }));
    EXPECT_TRUE(program.window.isVisible());
    EXPECT_EQ(program.window.webRootViewController(), root);
    EXPECT_EQ(program.window.size(), QSize(1160, 870));
    EXPECT_TRUE(root->webView()->isVisible());
    EXPECT_TRUE(lineSwitching(program)->isVisible());
    EXPECT_TRUE(
        TestSupport::waitFor([&] { return root->findChildren<ZQNativeMathViewController*>().isEmpty(); }));

    // Without a native classroom the close ends the window.
    program.window.close();
    EXPECT_FALSE(program.window.isVisible());
}

// The home page's native classroom: the student's own tile shows the local
// engine's camera, the teacher's and the classmate's seats their pictures,
// until the classmate's engine joins the channel and its pattern replaces the
// picture.
TEST_F(TandeoMacEndToEnd, theNativeClassroomShowsTheLocalCameraAndAClassmateWhoJoins) {
    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.show();
    ASSERT_TRUE(waitForPage(program, ".html"));
    ZQWebRootViewController* root = program.window.webRootViewController();
    root->loadUrl(platform.pageUrl("students/home.html"));
    ASSERT_TRUE(waitForPage(program, "/pages/students/home.html"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return program.services.user.isWebLogin(); }, 30000));
    // The page may still be settling its login: the link is followed once it is there.
    QElapsedTimer sinceClick;
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            if (root->mathVC())
                return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 2000) {
                root->page()->runJavaScript(
                    "var link = document.getElementById('native-student'); if (link) link.click();");
                sinceClick.start();
            }
            return false;
        },
        30000));
    QWidget* window = root->mathVC()->widget();

    // Whether the view's middle shows a picture: neither the slot's backdrop
    // nor the placeholder's ground, and more than one colour along a line.
    const auto showsPicture = [&](QWidget* view) {
        const QImage grab = window->grab().toImage();
        const QRect area(view->mapTo(window, QPoint(0, 0)), view->size());
        const int y = area.center().y();
        QSet<QRgb> colours;
        for (int x = area.left() + 4; x < area.right() - 4; x += 4)
            colours.insert(grab.pixel(x, y));
        const QRgb middle = grab.pixel(area.center());
        return colours.size() > 3 && middle != QColor(52, 52, 82).rgb() && middle != QColor(60, 60, 93).rgb();
    };

    // The own tile is live; the teacher and the classmate are away.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return visibleIn<ZQMVideoContainer>(window).size() == 1; }, 30000));
    ZQMVideoContainer* own = visibleIn<ZQMVideoContainer>(window).first();
    EXPECT_TRUE(TestSupport::waitFor([&] { return showsPicture(own); }, 20000));
    EXPECT_EQ(visibleIn<ZQMPlaceholderView>(window).size(), 2);

    // The classmate's engine joins the lesson's channel with its camera.
    ZQRtcLocalEngine classmate;
    classmate.enableVideo(true);
    classmate.startPreview();
    ASSERT_EQ(classmate.join(QStringLiteral("local-77"), 4343), ZQRtc::Ok);
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return visibleIn<ZQMVideoContainer>(window).size() == 2; }, 20000));
    EXPECT_EQ(visibleIn<ZQMPlaceholderView>(window).size(), 1);
    for (ZQMVideoContainer* tile : visibleIn<ZQMVideoContainer>(window)) {
        EXPECT_TRUE(TestSupport::waitFor([&] { return showsPicture(tile); }, 20000)) << tile->y();
    }
    (void)TestSupport::saveGrab(window, QStringLiteral("program-student-window"));
    classmate.leave();
    // During the class a close asks first; the program simply ends with the test.
}

TEST_F(TandeoMacEndToEnd, sizesItsWindowFourToThreeWithinTheVisibleArea) {
    const struct {
        QRect area;
        QSize window;
    } cases[] = {
        {QRect(0, 0, 1440, 870), QSize(1160, 870)},
        {QRect(0, 0, 800, 1280), QSize(800, 600)},
    };
    for (const auto& c : cases) {
        TandeoMac program(fixedArea(c.area));
        EXPECT_EQ(program.window.size(), c.window) << c.area.width() << "x" << c.area.height();
        program.window.show();
        // The browser data outlives a program: a later one in this process
        // goes on from the login page to the home page.
        ASSERT_TRUE(waitForPage(program, ".html"));
        // The page's own sizing keeps it, centred.
        EXPECT_EQ(program.window.size(), c.window) << c.area.width() << "x" << c.area.height();
        const QPoint offset = program.window.frameGeometry().center() - c.area.center();
        EXPECT_LE(offset.manhattanLength(), 4) << c.area.width() << "x" << c.area.height();
        program.window.close();
    }
}

// A later start of the real program hands its arguments, whatever they are,
// to the running one and ends without running anything of its own; the
// running one ignores all that is no "tandeo" URL.
TEST(TandeoMacLaterStart, handsGarbageToTheRunningProgramWhichIgnoresIt) {
    QTemporaryDir sockets;
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(sockets.path()));
    ZQSingleInstance running(ZQSingleInstance::standardName());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &ZQSingleInstance::argumentsReceived);

    const QStringList garbage{"--token=SECRET", "tandeo:\\x\n", "javascript:alert(1)", "$(touch /tmp/x)", ""};
    QProcess later;
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start(QStringLiteral(TANDEO_APP_BINARY), garbage);
    ASSERT_TRUE(later.waitForStarted());
    ASSERT_TRUE(TestSupport::waitFor([&] { return later.state() == QProcess::NotRunning; }, 20000))
        << "the later start ran on";
    if (later.state() != QProcess::NotRunning)
        later.kill();
    qputenv("TMPDIR", previousTmp);
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);

    ASSERT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));
    const QStringList handed = received.first().first().toStringList();
    EXPECT_EQ(handed, garbage);
    ZQTestEnvironment env;
    ZQAppDelegate delegate(env.route, env.notifications);
    for (const QString& argument : handed)
        EXPECT_EQ(delegate.handleURLEvent(argument), ZQAppDelegate::URLHandling::Ignored)
            << argument.toStdString();
}

} // namespace
