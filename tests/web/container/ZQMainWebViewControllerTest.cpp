// The main web container in the real embedded browser against the local platform.
#include "web/container/ZQMainWebViewController.h"
#include "LocalPlatform.h"
#include "MainContainerFixture.h"
#include "PlatformApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "classroom/states/ZQPageStates.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQRegisteredDefaults.h"
#include "platform/settings/ZQSettings.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/container/ZQBrowserProfile.h"
#include "web/container/ZQMainWebPage.h"
#include "web/events/container/ZQAppBaseDataEvent.h"
#include "web/events/unregistered/ZQStudentOutOfClassEvent.h"
#include "web/training/ZQMindflashViewController.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkCookie>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <gtest/gtest.h>

namespace {

// A container whose start-of-document script would carry a secret.
class ScriptedContainer : public ZQMainWebViewController {
public:
    using ZQMainWebViewController::ZQMainWebViewController;

protected:
    // The global variable shows from inside a page whether the script ran there.
    QString injectCookieScript() const override { return QStringLiteral("window.zqSecret = 'secret';"); }
};

// A container that records its desktop hooks.
class RecordingContainer : public ZQMainWebViewController {
public:
    using ZQMainWebViewController::ZQMainWebViewController;
    // One entry per call, in order, as the hook's name followed by its arguments, so tests can
    // select with filter() and compare exactly.
    QStringList hooks;
    void showMacMindFlash(const QString& url) override { hooks << "training " + url; }

protected:
    void openBrowser(const QString& url) override { hooks << "browser " + url; }
    void exitApplication() override { hooks << "exit"; }
    // The booleans are written as digits: neither device denied gives "permissions 0 0".
    void confirmPermissonOf(bool cameraDenied, bool microphoneDenied) override {
        hooks << QStringLiteral("permissions %1 %2").arg(cameraDenied).arg(microphoneDenied);
    }
};

// A container that shows the training site in the training panel.
class TrainingContainer : public ZQMainWebViewController {
public:
    using ZQMainWebViewController::ZQMainWebViewController;
    void showMacMindFlash(const QString& url) override { panels << presentTrainingPanel(url); }
    // Guarded pointers, since a panel is deleted when the user leaves it; the entry then reads as
    // null while the list keeps its size.
    QList<QPointer<ZQMindflashViewController>> panels;
};

// An absent or undecodable token gives nullopt, which is different from an empty string. The
// function is static, so no container or browser is needed.
TEST(CookieLogin, TakesTheTokenAfterTheFirstEquals) {
    // The name must match as a whole, so "kez-tokens" does not count. The value runs from the
    // first equals sign to the semicolon: "kez-token=a=b" gives "a=b". Percent escapes are
    // decoded, but a plus sign stays a plus and does not become a blank, or base64 tokens would be
    // damaged.
    const struct {
        const char* cookie;
        std::optional<QString> token;
    } cases[] = {
        {"a=1; kez-token=ab%2Fc", QStringLiteral("ab/c")},
        {"kez-token=one;  kez-token =two", QStringLiteral("two")}, // blanks around the name; the later wins
        {"kez-type=0; kez-token=dGFuZGVv+dG9rZW4/MQ==",
         QStringLiteral("dGFuZGVv+dG9rZW4/MQ==")}, // padding kept
        {"kez-token=a=b", QStringLiteral("a=b")},
        {"kez-token=%E6%B1%89", QString::fromUtf8("汉")},
        {"kez-token=ab%2", std::nullopt}, // malformed escape
        {"kez-token=%zz", std::nullopt},
        {"kez-token=%FF", std::nullopt}, // not UTF-8
        {"a=1; kez-tokens=x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQMainWebViewController::tokenFromCookie(QString::fromUtf8(c.cookie)), c.token) << c.cookie;
}

TEST_F(MainContainer, AdviceTextsComeFromTheRolesTipTable) {
    // The number shown is not the code plus 1000: code 4 reads 1003. Code 3 has no text of its own
    // and is not taken as 1 and 2 together; like 0 it gives an empty string.
    const struct {
        qint64 code;
        const char* teacher;
        const char* student;
    } cases[] = {
        {1, "Network abnormal \n Error code：1001", "网络异常 \n 错误码：1001"},
        {2, "DNS fault \n Error code：1002", "DNS故障 \n 错误码：1002"},
        {4, "Line connection abnormal \n Error code：1003", "线路连接异常 \n 错误码：1003"},
        {3, "", ""},
        {0, "", ""},
    };
    make(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (const bool teacher : {true, false}) {
            // The role changes on one and the same container, so the text has to be looked up at
            // each call and not fixed when the container is made.
            env->user.setUserType(teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
            const QString text = container->adviseString(c.code);
            EXPECT_EQ(text, QString::fromUtf8(teacher ? c.teacher : c.student));
            if (!text.isEmpty()) {
                const QString key = QStringLiteral("Tips_Line_Advice_%1").arg(c.code);
                EXPECT_EQ(text, ZQLocalize::localizeTips(env->user, key));
                // Guards against a lookup that hands back the key itself, which would satisfy the
                // comparison above on both sides.
                EXPECT_NE(text, key);
            }
        }
    }
}

TEST_F(MainContainer, InspectorOnlyWhereDeveloperToolsAreOn) {
    make(QString());
    // The menu entry and the F12 shortcut are both compared with this one value, so the test holds
    // in builds with and without the tools and fails when just one of the two ways is open.
    const bool enabled = ZQBrowserSetup::developerToolsEnabled();
#ifdef NDEBUG
    EXPECT_FALSE(enabled) << "a release build has no developer tools";
#endif
    EXPECT_EQ(container->webView()->pageAction(QWebEnginePage::InspectElement)->isVisible(), enabled);
    bool inspectorShortcut = false;
    for (const QShortcut* shortcut : container->webView()->findChildren<QShortcut*>())
        inspectorShortcut = inspectorShortcut || shortcut->key() == QKeySequence(Qt::Key_F12);
    EXPECT_EQ(inspectorShortcut, enabled);
}

// The login cookie lives in the program's browser profile on disk: a new run
// on the same folder is logged in by the platform's pages without the user,
// until a logout clears the profile.
TEST_F(MainContainer, LoginLastsAcrossRunsUntilLogout) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ZQMemorySecretStore secrets;
    const QString login = platform.pageUrl("login.html");
    const QString token = QStringLiteral("dGFuZGVvK3Rva2VuLzE=");
    // One run of the program: a fresh environment on the kept stores and the profile on the folder.
    auto run = [&] {
        // The container goes before the profile, because a profile must outlive the pages that use
        // it. The pointer is cleared at once, since the next run() deletes it again and deleting
        // null does nothing.
        delete container;
        container = nullptr;
        delete profile;
        env = std::make_unique<ZQTestEnvironment>(folder.filePath("stores"), secrets);
        profile = ZQBrowserProfile::make(folder.filePath("browser"));
    };

    run();
    QObject observer;
    QVariantList updates;
    // Registered after run(), which replaces the environment and with it the notification center.
    // The later runs have new centers, so this observer hears the first run alone.
    env->notifications.addObserver(ZQNotificationNames::UpdateUserId, &observer,
                                   [&updates](const ZQNotification& n) { updates << n.object; });
    make(login);
    ASSERT_TRUE(waitForPath("/pages/login.html"));
    EXPECT_FALSE(env->user.isWebLogin());
    evaluate("document.getElementById('enter').click(); true");
    ASSERT_TRUE(TestSupport::waitFor([&] { return !updates.isEmpty(); }, 20000));
    // The profile's id reaches the notification and the file of the next start.
    EXPECT_EQ(updates, QVariantList{QVariant(quint64(api.studentId))});
    // Read back through the stored list and not from the user object: the next run has nothing but
    // the stores to start from.
    EXPECT_EQ(env->plists.dataByName("UserInfo").value_or(QVariantMap()).value(ZQUserDefaultsKeys::UserId),
              QVariant(quint64(api.studentId)));

    run();
    // The restart restores the user before any page runs: the first requests carry the token.
    EXPECT_EQ(env->user.authToken(), token);
    EXPECT_EQ(env->sender.getToken(), token);
    EXPECT_EQ(env->user.uid(), api.studentId);
    // The restored token does not count as a login through the web. That flag is set only after a
    // page of this run has shown its cookie, which the wait below checks.
    EXPECT_FALSE(env->user.isWebLogin());
    make(login);
    ASSERT_TRUE(TestSupport::waitFor([&] { return env->user.isWebLogin(); }, 20000))
        << "the next run is logged in from the kept cookie";
    EXPECT_TRUE(waitForPath("/pages/students/home.html"));

    bool loggedOut = false;
    // The logout finishes asynchronously. The next run deletes the container and the profile, so
    // it may start only after the callback.
    container->activeLogout([&] { loggedOut = true; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return loggedOut; }));
    EXPECT_FALSE(env->user.isWebLogin());

    run();
    // Neither the stores nor the profile may bring anything back: no token, user id 0, and the
    // role is Student again.
    EXPECT_TRUE(env->user.authToken().isEmpty());
    EXPECT_EQ(env->user.uid(), 0u);
    EXPECT_EQ(env->user.userType(), ZQUserManager::Student);
    make(login);
    ASSERT_TRUE(waitForPath("/pages/login.html"));
    // A span in which the page may not leave the login page.
    QTest::qWait(1000);
    EXPECT_EQ(container->page()->url().path(), "/pages/login.html");
    EXPECT_FALSE(env->user.isWebLogin());
}

// The cookie read of a navigation's decision runs in the page being left,
// which may see none of the home page's cookies (another host) or be gone
// before it answers: the home page is read again once loaded, and the user
// is logged in once.
TEST_F(MainContainer, AHomePageReachedFromAnotherHostLogsInFromItsOwnCookie) {
    const QString token = QStringLiteral("dGFuZGVvK3Rva2VuLzE=");
    QObject observer;
    int logins = 0;
    env->notifications.addObserver(ZQNotificationNames::Login, &observer,
                                   [&logins](const ZQNotification&) { ++logins; });

    // Same server and port, but another host name. A script on this page cannot see cookies that
    // belong to 127.0.0.1.
    make(QString(platform.pageUrl("plain.html")).replace("127.0.0.1", "localhost"));
    ASSERT_TRUE(waitForPath("/pages/plain.html"));
    // The home page's host keeps the login cookie of an earlier run.
    bool kept = false;
    // Setting a cookie is asynchronous, and loading before it is stored would open the home page
    // without it. The flag is only ever raised, because the signal also comes for other cookies.
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded,
                     [&](const QNetworkCookie& cookie) { kept |= cookie.name() == "kez-token"; });
    QNetworkCookie cookie("kez-token", token.toUtf8());
    // Without a path of "/" the cookie could be limited to some addresses; the home page lies
    // under /pages/students/. The address given to setCookie supplies the host.
    cookie.setPath("/");
    profile->cookieStore()->setCookie(cookie, QUrl(platform.baseUrl()));
    ASSERT_TRUE(TestSupport::waitFor([&] { return kept; }));
    container->loadUrl(platform.pageUrl("students/home.html"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return env->user.isWebLogin(); }, 20000));
    EXPECT_EQ(env->user.authToken(), token);
    // The user may be logged in before the page has finished. Waiting for its ready flag leaves
    // room for a second login to show before they are counted.
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000));
    EXPECT_EQ(logins, 1);
}

// One session in order: login, the page's questions, links, a native classroom and the way back, a
// blank page and the logout. Later steps need the logged-in home page that the first ones reach.
TEST_F(MainContainer, LogsInFromTheHomePageCookieAndAnswersThePage) {
    const QString token = QStringLiteral("dGFuZGVvK3Rva2VuLzE=");
    api.requiredToken = token.toUtf8();
    make<RecordingContainer>(platform.pageUrl("login.html"));
    // The cast holds because make() has just built this very type into the fixture's general
    // pointer.
    auto* recording = static_cast<RecordingContainer*>(container);
    ASSERT_TRUE(waitForPath("/pages/login.html"));
    EXPECT_TRUE(calls.contains("startOutside"));
    EXPECT_FALSE(env->user.isWebLogin());
    // The page sees the program in its user agent.
    EXPECT_EQ(evaluate("JSON.stringify(navigator.userAgent)").toString(),
              ZQRegisteredDefaults::value(ZQUserDefaultsKeys::WebUserAgent).toString());
    EXPECT_TRUE(evaluate("JSON.stringify(navigator.userAgent)")
                    .toString()
                    .endsWith(" Tandeo/" + ZQDeviceInfo::appVersionString() + "/Mac"));

    evaluate("document.getElementById('enter').click(); true");
    // The home page sets the cookie; its padded base64 token reaches the platform's API whole.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            // Requests sent before the login may carry no token or another one, so one request
            // with the exact token is enough.
            for (const PlatformRequest& request : platform.requestsTo("/student/api/v1/students/me"))
                if (request.header("authorization") == token.toUtf8())
                    return true;
            return false;
        },
        20000));
    EXPECT_TRUE(env->user.isWebLogin());
    EXPECT_EQ(env->user.authToken(), token);
    EXPECT_TRUE(calls.contains("qos"));
    ASSERT_TRUE(dynamic_cast<ZQStudentHomeState*>(container->topState()));

    // The page asks for "appEnv" twice and for "eventList" once, and the replies come separately,
    // so all have to be there before any is read.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            const QJsonObject r = results();
            return r.value("appEnv").toArray().size() == 2 && r.value("eventList").isObject();
        },
        20000));
    const QJsonObject r = results();
    QJsonObject envs[2];
    for (int i = 0; i < 2; ++i) {
        const QJsonObject envelope = r.value("appEnv").toArray().at(i).toObject();
        // The default of -1 matters: a reply without a code would otherwise read as 0 and pass for
        // a success.
        EXPECT_EQ(envelope.value("code").toInt(-1), 0);
        // The data field is JSON written as a string inside the envelope, so it is parsed once
        // more.
        envs[i] = QJsonDocument::fromJson(envelope.value("data").toString().toUtf8()).object();
    }
    EXPECT_EQ(envs[0].value("vs").toString(), ZQDeviceInfo::appVersionString());
    EXPECT_EQ(envs[0].value("vc").toInteger(),
              ZQAppBaseDataEvent::versionCode(ZQDeviceInfo::buildAppVersionString()));
    EXPECT_EQ(envs[0].value("device_id").toString(), ZQDeviceInfo::deviceUDID(env->userDefaults));
    // The identifier must be the same in both answers and may not be drawn anew for each question.
    EXPECT_EQ(envs[1].value("device_id"), envs[0].value("device_id"));

    const QJsonArray events =
        QJsonDocument::fromJson(r.value("eventList").toObject().value("data").toString().toUtf8()).array();
    QStringList names;
    for (const QJsonValue& entry : events)
        names << entry.toObject().value("event").toString();
    // Compares the order as well as the names, so the page sees the bridge's own list unchanged.
    EXPECT_EQ(names, container->jsBridge()->eventNames());
    for (const char* name :
         {"getAppEnv", "openUrl", "cardRoomClient", "eventList", "backFromClassroom", "returnToList"})
        EXPECT_TRUE(names.contains(name)) << name;

    // Linux grants capture access: both devices are reported as allowed.
    EXPECT_TRUE(recording->hooks.contains("permissions 0 0"));
    // Links for the user's browser; the type is compared exactly.
    evaluate("bridge.callHandler('openUrl', {type: 'BROWSER', url: 'https://a.example/1'});"
             "bridge.callHandler('openUrl', {type: 'browser', url: 'https://a.example/2'});"
             "bridge.callHandler('cardRoomClient', {action: 'quit'}); true");
    // The quit request was sent last, so once it is recorded both links have been handled. Just
    // the second one, with the type in lower case, may have reached the browser hook.
    ASSERT_TRUE(TestSupport::waitFor([&] { return recording->hooks.contains("exit"); }));
    EXPECT_EQ(recording->hooks.filter("browser"), QStringList{"browser https://a.example/2"});

    // A classroom the page wants natively: one window, and the page stays.
    const QString classroom = platform.pageUrl("classroom.html?classroom_id=42&nativeType=true");
    // The second round asks for the same classroom while its window is still open. The wait is
    // then already fulfilled, so the pause after it is what would reveal a second window.
    for (int i = 0; i < 2; ++i) {
        evaluate("location.href = '" + classroom + "'; true");
        ASSERT_TRUE(TestSupport::waitFor([&] { return classroomWindows.size() == 1; }));
        // A span in which no second window may open.
        QTest::qWait(300);
    }
    EXPECT_EQ(classroomWindows, QStringList{classroom});
    EXPECT_EQ(container->page()->url().path(), "/pages/students/home.html");
    EXPECT_TRUE(calls.contains("stopOutside"));
    // A cancelled navigation is no failed load.
    EXPECT_FALSE(container->webHasError());
    EXPECT_TRUE(container->hasNativeClassroom());

    // Back from the native classroom: the page learns it once.
    window->userExit();
    delete window;
    EXPECT_FALSE(container->hasNativeClassroom());
    // Asked twice in a row: the first answer names classroom 42 and uses the news up, so the
    // second says 0 and carries no id.
    evaluate("window.back = []; bridge.callHandler('backFromClassroom', {}, function (r) { "
             "window.back.push(r); });"
             "bridge.callHandler('backFromClassroom', {}, function (r) { window.back.push(r); }); true");
    ASSERT_TRUE(TestSupport::waitFor([&] { return evaluate("window.back.length").toInt() == 2; }));
    const QJsonArray back = evaluate("JSON.stringify(window.back)").toArray();
    EXPECT_EQ(QJsonDocument::fromJson(back.at(0).toObject().value("data").toString().toUtf8()).object(),
              (QJsonObject{{"isFromClassroom", 1}, {"currentClassroomID", "42"}}));
    EXPECT_EQ(QJsonDocument::fromJson(back.at(1).toObject().value("data").toString().toUtf8()).object(),
              (QJsonObject{{"isFromClassroom", 0}}));

    // "about:blank" is cancelled; the engine commits a page's own without
    // asking, and the container goes back from it.
    evaluate("location.href = 'about:blank'; true");
    EXPECT_TRUE(waitForPath("/pages/students/home.html"));
    EXPECT_EQ(evaluate("JSON.stringify(location.pathname)").toString(), "/pages/students/home.html");
    // Asks the policy directly, since the engine does not do so for a page's own blank address.
    // The expected value is a refusal, which an optional without a value would not equal.
    EXPECT_EQ(container->decidePolicyForNavigationAction(container->page(), QUrl("about:blank"),
                                                         QWebEnginePage::NavigationTypeTyped, true),
              std::optional<bool>(false));

    // The login page while logged in through the web logs out instead.
    evaluate("location.href = '" + platform.pageUrl("login.html") + "'; true");
    ASSERT_TRUE(TestSupport::waitFor([&] { return !env->user.isWebLogin(); }));
}

// On line 1 a page's link to the main web host is moved onto the line's host
// with everything else exactly as the page wrote it: escapes and the route
// fragment stay.
TEST_F(MainContainer, LineRewriteKeepsThePagesUrlExactly) {
    // The settings come first and the environment is rebuilt after them, so the route starts from
    // these hosts. Both names are listed as page hosts, so the page is still one of the platform's
    // after the move.
    TestSupport::ScopedSettings lines({{ZQSettings::LineClassroomHost, "localhost"},
                                       {ZQSettings::LineWebHost, "127.0.0.1"},
                                       {ZQSettings::PageHosts, "127.0.0.1,localhost"}});
    env = std::make_unique<ZQTestEnvironment>();
    env->route.switchRoute(1);
    make(platform.pageUrl("plain.html"));
    // The first load is moved to the line's host too. Waiting until it has ended keeps it from
    // mixing with the navigation tested below.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return container->page()->url().host() == "localhost" && !container->page()->isLoading(); },
        20000));

    // Each part would show a careless rebuild of the address: "%2F" could turn into a slash, "%20"
    // into a blank or a plus, and the fragment with the route could get lost.
    const QString wanted = platform.pageUrl("plain.html") + "?r=a%2Fb&s=x%20y#/lesson";
    QString expected = wanted;
    expected.replace("127.0.0.1", "localhost");
    evaluate("location.href = '" + wanted + "'; true");
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return evaluate("JSON.stringify(location.href)").toString() == expected; }, 20000))
        << evaluate("JSON.stringify(location.href)").toString().toStdString();
    const QList<PlatformRequest> requests = platform.requestsTo("/pages/plain.html");
    ASSERT_FALSE(requests.isEmpty());
    // A browser does not send the fragment, so the server sees the address up to "y". The escapes
    // have to arrive as the page wrote them.
    EXPECT_EQ(requests.last().url.toEncoded(QUrl::FullyEncoded), "/pages/plain.html?r=a%2Fb&s=x%20y");
}

// The training site's connect pages open in the training panel instead of the
// container, and only on the configured host.
TEST_F(MainContainer, TrainingSiteConnectPagesGoToTheTrainingPanel) {
    // Both the host and the page must match. The target is always on localhost: the first row
    // fits, the second has the wrong page, the third has no host configured and the fourth another
    // one.
    const struct {
        const char* host; // the setting
        const char* path;
        bool toPanel;
    } cases[] = {
        {"localhost", "/pages/connect.html?lesson=1", true},
        {"localhost", "/pages/plain.html", false},
        {"", "/pages/connect.html?lesson=1", false},
        {"training.example", "/pages/connect.html?lesson=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + c.path);
        TestSupport::ScopedSettings training({{ZQSettings::TrainingSiteHost, c.host}});
        // Each case gets a container made under its own setting and an empty list of hooks. The
        // pointer is cleared because make() fills it again.
        delete container;
        container = nullptr;
        make<RecordingContainer>(platform.pageUrl("plain.html"));
        ASSERT_TRUE(waitForPath("/pages/plain.html"));
        auto* recording = static_cast<RecordingContainer*>(container);
        QString target = platform.baseUrl() + c.path;
        target.replace("127.0.0.1", "localhost");
        evaluate("location.href = '" + target + "'; true");
        if (c.toPanel) {
            ASSERT_TRUE(TestSupport::waitFor([&] { return !recording->hooks.filter("training").isEmpty(); }));
            EXPECT_EQ(recording->hooks.filter("training"), QStringList{"training " + target});
            // A span in which the container may not navigate.
            QTest::qWait(300);
            EXPECT_EQ(container->page()->url().path(), "/pages/plain.html") << "the container stays";
        } else {
            ASSERT_TRUE(TestSupport::waitFor([&] { return container->page()->url().host() == "localhost"; }));
            EXPECT_TRUE(recording->hooks.filter("training").isEmpty());
        }
    }
}

// The training panel over the container shows the course page without the
// teacher's and the course's items; leaving it reports the exit with the login
// token, and the container's page reloads to show the progress.
TEST_F(MainContainer, TrainingPanelLiesOverTheContainerAndReportsTheExit) {
    TestSupport::ScopedSettings site({{ZQSettings::TrainingSiteHost, "localhost"}});
    const QString exitPath = QStringLiteral("/teacher/api/v1/teacher/training/exit");
    // The local platform needs an answer for the report, which the request list then shows in
    // full.
    platform.route("POST", exitPath,
                   [](const PlatformRequest&) { return PlatformResponse::json("{\"code\":0}"); });
    // The slash and the padding would show any escaping of the token on its way into the panel and
    // into the report's header.
    env->user.setAuthToken(QStringLiteral("tok/en=="));
    make<TrainingContainer>(platform.pageUrl("plain.html"));
    // A child widget counts as visible only when its window is shown, and the panel's visibility
    // is checked below.
    container->show();
    ASSERT_TRUE(waitForPath("/pages/plain.html"));
    auto* training = static_cast<TrainingContainer*>(container);

    // The panel takes courseId, assignUserId and text out of the address: the first two come back
    // in the exit report, and the text becomes the title. Only x is left, so the server is asked
    // for "/pages/connect.html?x=1".
    QString target = platform.baseUrl() + "/pages/connect.html?courseId=7&x=1&assignUserId=3&text=Intro";
    target.replace("127.0.0.1", "localhost");
    evaluate("location.href = '" + target + "'; true");
    ASSERT_TRUE(TestSupport::waitFor([&] { return training->panels.size() == 1; }));
    QPointer<ZQMindflashViewController> panel = training->panels.first();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), container);
    EXPECT_EQ(panel->geometry(), container->rect());
    EXPECT_TRUE(panel->isVisible());
    // The window grows and shrinks: the panel keeps covering its content.
    for (const QSize size : {container->size() + QSize(300, 200), QSize(700, 500)}) {
        // The size is awaited before the panel is measured, since a window may take its new size
        // later than the call. The web view inside is checked too, because a panel that grows
        // around a fixed page would leave a gap.
        container->resize(size);
        ASSERT_TRUE(TestSupport::waitFor([&] { return container->size() == size; }));
        EXPECT_EQ(panel->geometry(), container->rect());
        EXPECT_EQ(panel->webView()->width(), size.width());
    }
    EXPECT_EQ(panel->token(), "tok/en==");
    ASSERT_TRUE(panel->textField());
    EXPECT_EQ(panel->textField()->text(), "Intro");
    ASSERT_TRUE(TestSupport::waitFor([&] { return !platform.requestsTo("/pages/connect.html").isEmpty(); }));
    EXPECT_EQ(platform.requestsTo("/pages/connect.html").first().url.toEncoded(), "/pages/connect.html?x=1");
    EXPECT_EQ(container->page()->url().path(), "/pages/plain.html") << "the container's page stays";

    // The container has already loaded this page once. With the list emptied, the next request for
    // it proves the reload.
    platform.clearRequests();
    QTest::mouseClick(panel->backBtn(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !platform.requestsTo("/pages/plain.html").isEmpty(); }))
        << "the container reloads";
    EXPECT_TRUE(panel.isNull());
    // There is no separate wait for the report: when the reloaded page is requested, the report
    // must already have arrived, or the page could not show the progress.
    const QList<PlatformRequest> reports = platform.requestsTo(exitPath);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().method, "POST");
    EXPECT_EQ(reports.first().header("authorization"), "tok/en==");
    EXPECT_EQ(reports.first().header("content-type"), "application/json");
    // Both ids are strings, "3" and "7", as they stood in the address, and not numbers.
    EXPECT_EQ(QJsonDocument::fromJson(reports.first().body).object(),
              (QJsonObject{{"assignUserId", "3"}, {"courseId", "7"}}));
}

TEST_F(MainContainer, LoadUrlEncodesForAQueryAndRefreshStartsAtTheRoot) {
    make(QString());
    container->loadUrl(QString());
    // A span in which nothing may load.
    QTest::qWait(200);
    EXPECT_TRUE(container->page()->url().isEmpty());

    // The address is taken as plain text: the blank becomes "%20", the percent sign of "%20" is
    // itself escaped to give "%2520", and the Chinese character becomes its three UTF-8 bytes. An
    // address that is already escaped would therefore be escaped twice.
    container->loadUrl(platform.pageUrl("plain.html?q=a b&r=%20&s=汉"));
    ASSERT_TRUE(waitForPath("/pages/plain.html"));
    const QList<PlatformRequest> requests = platform.requestsTo("/pages/plain.html");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().url.toEncoded(QUrl::FullyEncoded),
              "/pages/plain.html?q=a%20b&r=%2520&s=%E6%B1%89");
    EXPECT_FALSE(container->webHasError());

    // A load that fails marks the error; the next good one clears it.
    QTcpServer closed;
    // The system picks a free port, and closing the server leaves nobody listening there, so the
    // load below is refused quickly and without any outside network.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    bool failed = false;
    QObject::connect(container, &ZQMainWebViewController::loadEnded,
                     [&](const QUrl&, bool f) { failed = f; });
    container->loadUrl(QStringLiteral("http://127.0.0.1:%1/pages/plain.html").arg(port));
    ASSERT_TRUE(TestSupport::waitFor([&] { return failed; }, 20000));
    EXPECT_TRUE(container->webHasError());
    // The error is cleared by the outcome of the new load, so the test waits for the flag and does
    // not read it right after the call.
    container->loadUrl(platform.pageUrl("plain.html?again"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !container->webHasError(); }, 20000));
}

TEST_F(MainContainer, RefreshBeforeAnyLoadOpensTheStartPageAndNotificationsLoadHome) {
    // Built by hand instead of through make(), so that refresh() can be called while there is no
    // view yet.
    container = new ZQMainWebViewController(platform.pageUrl("plain.html"), context(), profile);
    container->refresh(); // before the view exists
    container->ensureViewLoaded();
    // With a view but no page loaded so far, a refresh has nothing to reload and opens the start
    // address.
    container->refresh();
    ASSERT_TRUE(waitForPath("/pages/plain.html"));

    // The notification carries no address; the container takes the home address from the route, so
    // it has to be set before the post.
    env->route.setHomeUrl(platform.pageUrl("classroom.html?classroom_id=7"));
    env->notifications.post(ZQNotificationNames::MainWebLoadHome);
    ASSERT_TRUE(waitForPath("/pages/classroom.html"));
    EXPECT_TRUE(calls.contains("inside"));
    ASSERT_TRUE(container->topState());
    // The room id comes from the address's classroom_id, and the container reports the same id as
    // its top state.
    EXPECT_EQ(container->topState()->roomId(), "7");
    EXPECT_EQ(container->currentClassroomID(), "7");

    // The classroom page was requested a moment ago; after the clearing, a new request can only
    // stem from the reload.
    platform.clearRequests();
    env->notifications.post(ZQNotificationNames::MacWebReload);
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return !platform.requestsTo("/pages/classroom.html").isEmpty(); }));
}

TEST_F(MainContainer, LineCheckReportsToTheFirstCallbackAndSwitchesOnce) {
    QList<std::pair<qint64, ZQMainWebServices::DnsFinished>> checks;
    int restarts = 0;
    // The check does not answer by itself: it stores the callback, and the test calls it with a
    // result of its choosing. The function it returns is what the container calls to repeat a
    // running check.
    services.dnsCheck = [&](bool teacher, qint64 line, ZQMainWebServices::DnsFinished finished) {
        EXPECT_FALSE(teacher);
        checks.append({line, finished});
        return ZQMainWebServices::DnsRestart([&](qint64) { ++restarts; });
    };
    make(platform.pageUrl("plain.html"));
    QStringList advice;
    container->checkDNSStatus(
        [&](const QString& text, qint64 line) { advice << text + QString::number(line); });
    EXPECT_TRUE(container->policy().userRefresh());
    ASSERT_EQ(checks.size(), 1);
    checks[0].second(4, 0); // no line answered
    EXPECT_EQ(advice, QStringList{QString::fromUtf8("线路连接异常 \n 错误码：1003") + "0"});
    EXPECT_EQ(container->indexOfBestLine(), 0);
    // The switch uses the best line up: the index goes from 0 to -1, and a second call finds
    // nothing to switch to.
    EXPECT_TRUE(container->switchLineIfNeed());
    EXPECT_EQ(container->indexOfBestLine(), -1);
    EXPECT_FALSE(container->switchLineIfNeed());

    container->checkDNSStatus([&](const QString&, qint64) { advice << "second"; });
    EXPECT_EQ(checks.size(), 1);
    EXPECT_EQ(restarts, 1);
    checks[0].second(1, 2);
    EXPECT_EQ(advice.last(), QString::fromUtf8("网络异常 \n 错误码：1001") + "2");
}

TEST_F(MainContainer, TraceTickRecordsOnlyWithAPageState) {
    make(QString());
    // No address has been loaded, so there is no page state yet and the tick must pass without a
    // record.
    env->notifications.post(ZQNotificationNames::TraceTime);
    EXPECT_TRUE(traceRecords().isEmpty());
    container->loadUrl(platform.pageUrl("plain.html"));
    ASSERT_TRUE(waitForPath("/pages/plain.html"));
    env->notifications.post(ZQNotificationNames::TraceTime);
    const QStringList records = traceRecords();
    EXPECT_EQ(records.size(), 1);
    EXPECT_TRUE(records.value(0).startsWith("REALTIME_SYSTEM_TRACE "));
}

TEST_F(MainContainer, StartScriptRunsOnlyInTheMainFrameOfPlatformHosts) {
    make<ScriptedContainer>(platform.pageUrl("plain.html"));
    ASSERT_TRUE(waitForPath("/pages/plain.html"));
    const auto scripts = container->page()->scripts().toList();
    // The container registers one script for its page. That it is kept out of subframes is read
    // from its settings, that it runs in the main frame from the page itself.
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_FALSE(scripts.first().runsOnSubFrames());
    EXPECT_EQ(evaluate("JSON.stringify(window.zqSecret || '')").toString(), "secret");
    // The same page under a host that is not the platform's.
    QString other = platform.pageUrl("plain.html");
    other.replace("127.0.0.1", "localhost");
    container->loadUrl(other);
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return container->page()->url().host() == "localhost" && !container->page()->isLoading(); },
        20000));
    // Where the script did not run the variable is undefined; the empty string in its place gives
    // evaluate a value to compare.
    EXPECT_EQ(evaluate("JSON.stringify(window.zqSecret || '')").toString(), "");
}

} // namespace

namespace {

// The student's way out of a classroom reaches the page as "outOfTheClassroom"
// with the event's fields and no reply function; without an event the page reloads.
TEST_F(MainContainer, TellsThePageTheStudentLeftTheClassroomWithoutAskingForAReply) {
    // Waits for the page's ready flag, because the script below wraps the bridge's receiving
    // function, which has to exist by then.
    make(platform.pageUrl("bridge.html"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }));
    // The messages as native code hands them to the page: one with a
    // callback id asks for a reply.
    evaluate(
        "(function () { var bridge = window.WebViewJavascriptBridge;"
        "  var original = bridge._handleMessageFromNative;"
        "  bridge._handleMessageFromNative = function (text) {"
        "    var message = JSON.parse(text);"
        "    if (message.handlerName === 'outOfTheClassroom')"
        "      window.results.received.push({ data: message.data, callbackId: message.callbackId || null });"
        "    return original(text); };"
        "  bridge.registerHandler('outOfTheClassroom', function () {});"
        "  return true; })()");
    auto event = std::make_shared<ZQStudentOutOfClassEvent>();
    event->classroomId = "42";
    event->userId = 7;
    // A wrong name on purpose: the container must overwrite it with "outOfTheClassroom" in the
    // event object itself, which is checked at the end.
    event->eventName = "somethingElse";
    container->outOfClassroomToRefreshWithJSBridgeEvent(event);
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("received").toArray().size() == 1; }));
    const QJsonObject received = results().value("received").toArray().first().toObject();
    // The page script stores null when a message has no callback id, so null here means that no
    // reply was asked for.
    EXPECT_TRUE(received.value("callbackId").isNull());
    EXPECT_EQ(received.value("data").toObject().value("classroomId").toString(), "42");
    EXPECT_EQ(received.value("data").toObject().value("userId").toInt(), 7);
    EXPECT_EQ(event->eventName, "outOfTheClassroom");

    // The spy is attached before the call, so the end of the reload cannot be missed.
    QSignalSpy loads(container, &ZQMainWebViewController::loadEnded);
    container->outOfClassroomToRefreshWithJSBridgeEvent(nullptr);
    EXPECT_TRUE(loads.wait(20000));
}

} // namespace
