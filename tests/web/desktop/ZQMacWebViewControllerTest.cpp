/*
 * Checks what the desktop container decides from a URL, a role or a page event: window size,
 * permission notices, links opened outside, login cookies and the answers sent back to a page. The
 * static helpers are tested with plain tables. Tests with a container read its effects from the
 * fixture's workspace, user and notifications, and two of them run a real page in a browser
 * profile of their own. Those two build the container by hand and must delete it before its
 * profile.
 */
#include "DesktopContainerFixture.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/container/ZQMainWebPage.h"
#include "web/events/container/ZQJSIMEvent.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Role = ZQMacWebViewController::Role;

TEST(ZQScreenAreaFit, keepsTheRatioWithinTheContentArea) {
    // The height is tried first: 878 * 4 / 3 = 1170.7 gives 1171 x 878. At 16:9 the same height
    // would need 1561, more than 1440, so the width rules and 1440 * 9 / 16 = 810. The last case
    // rounds 562.5 up to 563.
    const struct {
        QSize content;
        double ratio;
        int visibleWidth;
        QSize expected;
    } cases[] = {
        // A 1440 x 900 screen less a 22-point title bar.
        {{1440, 878}, 4.0 / 3.0, 1440, {1171, 878}},
        {{1440, 878}, 16.0 / 9.0, 1440, {1440, 810}},
        {{800, 1000}, 4.0 / 3.0, 800, {800, 600}},
        {{1000, 1000}, 16.0 / 9.0, 1000, {1000, 563}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQScreenArea::fitRatio(c.content, c.ratio, c.visibleWidth), c.expected)
            << c.content.width() << "x" << c.content.height() << " at " << c.ratio;
}

TEST_F(DesktopContainer, sizesTheWindowForEachPage) {
    const struct {
        Role role;
        QStringList wide; // the page's "bigScaleList", when it sent one
        const char* url;
        // 1171 x 878 is 4:3, 1440 x 810 is 16:9 and 1440 x 878 is the whole visible area. An entry
        // may be just part of the file name, as "home" is for home.html. A classroom parameter
        // outranks the list: the teacher's home.html is in the default list, yet with classroom=1
        // it fills the area.
        QSize expected;
    } cases[] = {
        {Role::Student, {}, "https://www.example.com/studentclient/home.html", {1171, 878}},
        {Role::Student, {"home"}, "https://www.example.com/studentclient/home.html", {1440, 810}},
        {Role::Teacher, {}, "https://www.example.com/teacher/timeslot.html", {1440, 810}},
        {Role::Teacher, {}, "https://www.example.com/teacher/login.html", {1171, 878}},
        {Role::Teacher, {}, "https://www.example.com/teacher/home.html?classroom=1", {1440, 878}},
        {Role::Student, {}, "https://www.example.com/studentclient/x.html?classroom_id=3", {1440, 878}},
    };
    for (const auto& c : cases) {
        make(c.role);
        // An empty list is not passed on, so that the teacher's cases run with the defaults of
        // that role.
        if (!c.wide.isEmpty())
            container->setScaleArray(c.wide);
        container->scaleForUrl(QUrl(c.url));
        EXPECT_EQ(container->size(), c.expected) << c.url;
        EXPECT_EQ(container->geometry().center(), visibleArea.center()) << c.url;
        delete container;
        // Without this the pointer left by the last case would be deleted again in TearDown.
        container = nullptr;
    }
}

TEST_F(DesktopContainer, aTeacherContainerMarksTheUserATeacher) {
    make(Role::Student);
    // The test user starts as a student, and a student container leaves it so.
    EXPECT_FALSE(env->user.isTeacher());
    EXPECT_TRUE(container->scaleArray().isEmpty());
    delete container;
    make(Role::Teacher);
    // Building the container is enough to change the user type; nothing was loaded or shown.
    EXPECT_TRUE(env->user.isTeacher());
    // The teacher's list is filled from the start, while the student's stays empty until something
    // sets it.
    EXPECT_EQ(container->scaleArray().first(), "home.html");
}

TEST(ZQMacWebViewControllerPermission, namesWhatIsMissingInTheRolesLanguage) {
    ZQTestEnvironment env;
    const struct {
        // True means that the access is missing, so two false values give no notice.
        bool teacher, camera, microphone;
        // Only the beginning is compared. The camera-only texts end in a comma because without it
        // they would also match the notice for both devices.
        const char* start; // empty: no notice
    } cases[] = {
        {false, false, false, ""},
        {true, false, false, ""},
        {false, true, true, "Tandeo需要访问您的相机和麦克风"},
        {false, true, false, "Tandeo需要访问您的相机,"},
        {false, false, true, "Tandeo需要访问您的麦克风"},
        {true, true, true, "\"Tandeo Teacher\"Require the authority to access your camera and microphone"},
        {true, true, false, "\"Tandeo Teacher\"Require the authority to access your camera,"},
        {true, false, true, " \"Tandeo Teacher \" Require the authority to access your microphone"},
    };
    for (const auto& c : cases) {
        env.user.setUserType(c.teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        const QString message = ZQMacWebViewController::permissionMessage(env.user, c.camera, c.microphone);
        // Every string starts with an empty one, so startsWith would accept an unwanted notice
        // here; the empty case needs its own check.
        if (QString::fromUtf8(c.start).isEmpty())
            EXPECT_TRUE(message.isEmpty());
        else
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.start))) << message.toStdString();
    }
}

// Only web links leave the program; the named browser first, else the default one.
TEST_F(DesktopContainer, opensOnlyWebLinksOutside) {
    make(Role::Student);
    const struct {
        // Chooses the way in: handleIMEvent or openBrowser. Each asks for a different named
        // browser.
        bool im;
        bool namedInstalled;
        // Spaces and non-ASCII characters must leave percent-encoded as UTF-8, so the first
        // character of the name becomes the three bytes %E5%B0%8F, while "?", "=" and "&" stay as
        // they are.
        const char* link;
        // The attempts in order. A second entry appears only when the named browser is not
        // installed, and an empty list means that not even an attempt was made.
        QStringList opened;
    } cases[] = {
        {false, true, "https://www.example.com/a", {"com.apple.Safari https://www.example.com/a"}},
        {false,
         false,
         "http://www.example.com/a",
         {"com.apple.Safari http://www.example.com/a", "default http://www.example.com/a"}},
        {true,
         true,
         "https://im.example.com/chat?name=小明 x&a=b",
         {"com.google.Chrome https://im.example.com/chat?name=%E5%B0%8F%E6%98%8E%20x&a=b"}},
        {true,
         false,
         "https://im.example.com/c",
         {"com.google.Chrome https://im.example.com/c", "default https://im.example.com/c"}},
        {false, true, "javascript:alert(1)", {}},
        {false, true, "file:///etc/passwd", {}},
        {true, true, "tandeo://open?token=abc", {}},
        {true, true, "smb://host/share", {}},
        {true, true, "", {}},
    };
    for (const auto& c : cases) {
        // One workspace serves all cases, so the log of the case before has to go.
        workspace.opened.clear();
        workspace.namedBrowserInstalled = c.namedInstalled;
        if (c.im) {
            ZQJSIMEvent event;
            event.url = QString::fromUtf8(c.link);
            container->handleIMEvent(event);
        } else {
            container->openBrowser(QString::fromUtf8(c.link));
        }
        EXPECT_EQ(workspace.opened, c.opened) << c.link;
    }
}

TEST_F(DesktopContainer, theToolMenusResetLogsThePageUserOut) {
    make(Role::Student);
    env->user.loginWithAuthToken("dGFuZGVv");
    ASSERT_TRUE(env->user.isWebLogin());
    QStringList posted;
    env->notifications.addObserver(ZQNotificationNames::SwitchRoute, container,
                                   [&](const ZQNotification& n) { posted << n.object.toString(); });
    // The observers run inside this call: the login is already gone on the next line, without a
    // turn of the event loop. The route notification comes later and has to be waited for.
    env->notifications.post(ZQNotificationNames::MacToolReset);
    EXPECT_FALSE(env->user.isWebLogin());
    // Once the browser data is gone, the route reset asks for the start page.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !posted.isEmpty(); }));
    // A list with one empty string, not an empty list: exactly one notification came, and it
    // carried no text.
    EXPECT_EQ(posted, QStringList{QString()});
}

// A browser built while a page login holds (the content rebuilt after a line
// switch) writes the login cookie into every platform page before the page's
// own scripts run, so that the page of another line's host finds the login:
// "kez-type" "s" or "t" and the token as it is, whatever it holds.
TEST_F(DesktopContainer, aBrowserBuiltDuringAWebLoginWritesTheLoginCookie) {
    const struct {
        const char* name;
        Role role;
        // The last token holds both kinds of quotes, a backslash and a closing script tag. Pasted
        // unescaped into a script literal, it would end the string or change its value; the cookie
        // must show it unchanged.
        QString token;
        const char* type;
    } cases[] = {
        {"student", Role::Student, "dGFuZGVvK3Rva2VuLzE=", "s"},
        {"teacher", Role::Teacher, "dGVhY2hlcg==", "t"},
        {"tokenThatWouldEndTheScript", Role::Student, "a'b\\c\"</script>x", "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The teacher case leaves the user a teacher, so each case starts again as a student and
        // the container's role decides the type.
        env->user.setUserType(ZQUserManager::Student);
        // The login has to come before the container is built, since the test is about a browser
        // created while it holds.
        env->user.loginWithAuthToken(c.token);
        const ZQMainWebContext main{
            env->user, env->route,        env->notifications,  env->qos,     ZQSettings::shared(),
            services,  env->preClassTest, classRoom->services, cache->index, cache->localServer};
        const ZQMacWebContext desktop{classroom, env->location, env->sender, env->userDefaults, workspace};
        // A profile made without a name keeps its cookies in memory only, so no case sees the
        // cookies of another.
        auto* profile = new QWebEngineProfile();
        container = new TestTopContainer(platform.pageUrl("plain.html"), c.role, main, desktop, profile);
        // Builds the browser without showing the window.
        container->ensureViewLoaded();
        ASSERT_TRUE(TestSupport::waitFor(
            [&] {
                // The path can already be right while the page is still loading, so both are
                // checked.
                return container->page()->url().path() == "/pages/plain.html" &&
                       !container->page()->isLoading();
            },
            20000));
        // Sorting fixes the order, "kez-token" before "kez-type", whichever was written first.
        const QJsonValue cookies =
            TestSupport::evaluateJson(container->page(), "document.cookie.split('; ').sort()");
        EXPECT_EQ(cookies, (QJsonArray{"kez-token=" + c.token, QString("kez-type=") + c.type}));
        EXPECT_TRUE(env->user.isWebLogin());
        // The page uses the profile, so the container that owns the page has to go first.
        delete container;
        container = nullptr;
        delete profile;
    }
}

} // namespace

namespace {

// The page gets the speed test's text as the number it starts with, in single precision.
TEST(ZQMacWebViewControllerSpeed, isTheLeadingNumberOfTheSpeedText) {
    // A sign in front is accepted, so "+3.5Mbps" gives 3.5 and "-1" stays -1. Text without a
    // leading number gives 0, the same as a measured "0.00Mbps".
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"12.34Mbps", double(12.34f)}, {"0.00Mbps", 0}, {"-1", -1}, {"Mbps", 0}, {"", 0}, {"+3.5Mbps", 3.5},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ZQMacWebViewController::networkSpeedNumber(c.text), c.number) << c.text;
}

} // namespace

namespace {

// The desktop's own page events, sent by a real page through the bridge.
TEST_F(DesktopContainer, answersTheDesktopsPageEvents) {
    make(ZQMacWebViewController::Role::Student);
    delete container;
    const ZQMainWebContext main{
        env->user, env->route,        env->notifications,  env->qos,     ZQSettings::shared(),
        services,  env->preClassTest, classRoom->services, cache->index, cache->localServer};
    const ZQMacWebContext desktop{classroom, env->location, env->sender, env->userDefaults, workspace};
    container = nullptr;
    // The page is loaded into a fresh profile, which the test deletes itself after the container.
    auto* profile = new QWebEngineProfile();
    container = new TestTopContainer(platform.pageUrl("students/home.html"),
                                     ZQMacWebViewController::Role::Student, main, desktop, profile);
    container->resize(800, 600);
    container->ensureViewLoaded();
    // Makes the asynchronous script call look synchronous by running the event loop until the
    // callback has stored the value. A script without a usable value leaves an invalid variant,
    // which reads as false or 0, so the result can be polled.
    const auto evaluate = [&](const QString& script) {
        bool done = false;
        QVariant result;
        container->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(TestSupport::waitFor([&] { return done; }));
        return result;
    };
    // The bridge appears some time after loading starts, and calls made before that would fail.
    // The double negation returns a plain boolean instead of the bridge object.
    ASSERT_TRUE(TestSupport::waitFor([&] { return evaluate("!!window.bridge").toBool(); }, 30000));

    // All events go out in one script, and the one with a callback is last, so its answer marks
    // the point where the earlier ones are expected to have taken effect. The closing "true" gives
    // the script a simple result.
    evaluate("window.answers = [];"
             "bridge.callHandler('bigScaleList', {urlSuffixs: ['home', 'timeslot.html']});"
             "bridge.callHandler('clientOpenImSys', {url: 'javascript:alert(1)'});"
             "bridge.callHandler('clientOpenImSys', {url: 'https://im.example.com/c?n=a b'});"
             "bridge.callHandler('trITtest', {});"
             "bridge.callHandler('trITtest', {}, function (r) { window.answers.push(r); }); true");
    // Exactly one answer is expected, although "trITtest" is sent twice: the first call has no
    // callback to collect it.
    ASSERT_TRUE(TestSupport::waitFor([&] { return evaluate("window.answers.length").toInt() == 1; }, 20000));
    EXPECT_EQ(container->scaleArray(), (QStringList{"home", "timeslot.html"}));
    // One entry for two requests: the "javascript:" link was dropped, and the space in the other
    // was encoded as %20.
    EXPECT_EQ(workspace.opened, QStringList{"com.google.Chrome https://im.example.com/c?n=a%20b"});
    const QJsonObject answer =
        QJsonDocument::fromJson(evaluate("JSON.stringify(window.answers[0])").toString().toUtf8()).object();
    // The default of -1 keeps a missing code from passing as 0.
    EXPECT_EQ(answer.value("code").toInt(-1), 0);
    // The data field is itself JSON text inside the answer, hence the second parse. Text that
    // cannot be parsed gives an empty object and fails the next check.
    const QJsonObject facts = QJsonDocument::fromJson(answer.value("data").toString().toUtf8()).object();
    EXPECT_FALSE(facts.isEmpty());
    delete container;
    container = nullptr;
    delete profile;
}

} // namespace
