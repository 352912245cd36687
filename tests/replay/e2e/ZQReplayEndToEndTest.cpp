#include "../ReplayMedia.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "panels/alerts/ZQAlertProtocol.h"
#include "platform/settings/ZQSettings.h"
#include "replay/screen/ZQReplayScreen.h"
#include "ui/ZQTimerSource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace ReplayTest;

// The replay screen as the program makes it: the replay page in the real
// browser, the recorded streams through QMediaPlayer and GStreamer from nginx.
namespace {

constexpr int ClipSeconds = 10;
constexpr quint64 Watcher = 2;

class NoAlerts : public ZQAlertProtocol {
public:
    void showAlertAt(QWidget*, const QString& message, const QStringList&, TapBlock block) const override {
        shown << message;
        tap = block;
    }
    mutable QStringList shown;
    mutable TapBlock tap;
};

const char* const Page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>replay</title></head><body>
<script src="wvjb-setup.js"></script><script src="driven-page.js"></script>
<script>driveBridge(["timeReplayStart", "timeReplayPause", "timeReplayJump"]);</script>
</body></html>
)";

bool copyFixture(const QString& name, const QString& folder) {
    return QFile::copy(QStringLiteral(TANDEO_FIXTURES_DIR "/platform/pages/") + name,
                       folder + QLatin1Char('/') + name);
}

QJsonObject user(quint64 uid, quint64 role, const QString& url, double x) {
    return {{"uid", qint64(uid)},
            {"role", qint64(role)},
            {"username", QStringLiteral("u%1").arg(uid)},
            {"seatNo", 1},
            {"x", x},
            {"y", 90},
            {"width", 240},
            {"height", 180},
            {"url", url}};
}

// The type cookie reaches the replay page's frames of the platform's hosts,
// never a frame of another host inside it.
TEST(ReplayEndToEnd, TypeCookieOnlyForThePlatformsFrames) {
    TestSupport::NginxServer server;
    QTemporaryDir folder;
    ASSERT_TRUE(copyFixture(QStringLiteral("wvjb-setup.js"), folder.path()));
    ASSERT_TRUE(copyFixture(QStringLiteral("driven-page.js"), folder.path()));
    TestSupport::NginxServer::Options options;
    options.root = folder.path();
    QString errors;
    ASSERT_TRUE(server.start(options, &errors)) << qPrintable(errors);
    // The browser, started after this in the test's process, reaches the
    // test's hosts through nginx as its proxy.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                " --proxy-server=http://127.0.0.1:" + QByteArray::number(server.port()));
    // Same site, other host: the browser keeps a cookie such a frame sets.
    const QString frameUrl = QStringLiteral("http://parts.replay.example:%1/frame.html").arg(server.port());
    QFile frame(folder.filePath(QStringLiteral("frame.html")));
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly));
    frame.write("<!DOCTYPE html><script>parent.postMessage('frame:' + document.cookie, '*');</script>");
    frame.close();
    QFile page(folder.filePath(QStringLiteral("replay.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral(R"(<!DOCTYPE html><html><body>
<script src="wvjb-setup.js"></script><script src="driven-page.js"></script>
<script>driveBridge([]); window.results.frameCookie = null; window.results.pageCookie = document.cookie;
window.addEventListener('message', function (e) { window.results.frameCookie = String(e.data); });</script>
<iframe src="%1"></iframe></body></html>)")
                   .arg(frameUrl)
                   .toUtf8());
    page.close();

    ZQTestEnvironment env;
    env.login(Watcher, ZQUserManager::Student);
    env.user.loginWithAuthToken(QStringLiteral("web-token"));
    ZQSettings settings;
    ASSERT_FALSE(settings.platformHosts().contains(QStringLiteral("parts.replay.example")));
    NoAlerts alerts;
    ZQReplayScreen screen(QUrl(QStringLiteral("http://www.replay.example:%1/replay.html").arg(server.port())),
                          {env.user, env.user, settings, alerts, ZQTimerSource::system()});
    screen.resize(800, 600);
    screen.show();
    QWebEnginePage* web = screen.pptWebView()->page();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return TestSupport::pageResults(web).value("frameCookie").isString(); }, 30000));
    const QJsonObject results = TestSupport::pageResults(web);
    EXPECT_EQ(results.value("pageCookie").toString(), "kez-type=s");
    EXPECT_EQ(results.value("frameCookie").toString(), "frame:");
}

TEST(ReplayEndToEnd, StreamsPlayInStepWithTheTeacherAndThePageHearsIt) {
    RecordedLesson lesson;
    QString errors;
    ASSERT_TRUE(copyFixture(QStringLiteral("wvjb-setup.js"), lesson.folder.path()));
    ASSERT_TRUE(copyFixture(QStringLiteral("driven-page.js"), lesson.folder.path()));
    QFile page(lesson.path(QStringLiteral("replay.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly) && page.write(Page) > 0);
    page.close();
    ASSERT_TRUE(lesson.start({"teacher.mp4", "me.mp4", "classmate.mp4"}, ClipSeconds, &errors))
        << qPrintable(errors);

    ZQTestEnvironment env;
    env.login(Watcher, ZQUserManager::Student);
    ZQSettings settings;
    NoAlerts alerts;
    ZQReplayScreen screen(lesson.server.url(QStringLiteral("/replay.html")),
                          {env.user, env.user, settings, alerts, ZQTimerSource::system()});
    screen.resize(1280, 800);
    screen.show();
    QWebEnginePage* web = screen.pptWebView()->page();
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return TestSupport::pageResults(web).value("ready").toBool(); }, 30000));

    TestSupport::askPage(web, QStringLiteral("enterRoom"),
                         QJsonObject{{"users", QJsonArray{user(1, 1, lesson.url("teacher.mp4"), 0),
                                                          user(Watcher, 2, lesson.url("me.mp4"), 250),
                                                          user(3, 2, lesson.url("classmate.mp4"), 500)}}});
    TestSupport::askPage(web, QStringLiteral("renderVideo"), QJsonObject{{"data", QJsonArray{3}}});
    TestSupport::askPage(
        web, QStringLiteral("moveCamera"),
        QJsonObject{{"uid", 3}, {"action", "end"}, {"x", 500}, {"y", 300}, {"width", 320}, {"height", 240}});
    ASSERT_TRUE(TestSupport::waitFor([&] { return screen.nodeFor(3) && screen.nodeFor(3)->isNormalized(); }));
    // The teacher's length presses play once every stream on stage can play.
    ASSERT_TRUE(TestSupport::waitFor([&] { return screen.playersState() == ZQReplayScreen::Playing; }, 20000))
        << screen.playersState();

    ZQRPlayer* teacher = screen.nodeFor(1)->player();
    ZQRPlayer* me = screen.nodeFor(Watcher)->player();
    ZQRPlayer* classmate = screen.nodeFor(3)->player();
    // Every 100 ms the pictures shown stay within 3 s of the teacher's
    // (2000 ms at whole seconds, plus one second).
    auto sample = [&](int ms, QList<ZQRPlayer*> players, qint64 within) {
        QElapsedTimer clock;
        clock.start();
        qint64 worst = 0;
        while (clock.elapsed() < ms) {
            QTest::qWait(100);
            if (teacher->lastFrameTimeMsec() < 0)
                continue;
            for (ZQRPlayer* player : players) {
                if (player->lastFrameTimeMsec() >= 0)
                    worst = qMax(worst, qAbs(player->lastFrameTimeMsec() - teacher->lastFrameTimeMsec()));
            }
        }
        EXPECT_LE(worst, within);
        return worst;
    };
    const qint64 worst = sample(2500, {me, classmate}, 3000);
    ::testing::Test::RecordProperty("worstDriftMs", int(worst));
    EXPECT_GE(me->lastFrameTimeMsec(), 0) << "the watcher's own stream draws";

    // A student set 5 s back is brought within 1.5 s of the teacher in 2.5 s.
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher->lastFrameTimeMsec() >= 5500; }, 10000));
    me->mediaPlayer()->setPosition(qMax<qint64>(0, teacher->mediaPlayer()->position() - 5000));
    QTest::qWait(2500);
    ::testing::Test::RecordProperty("driftAfterCorrectionMs",
                                    int(qAbs(me->lastFrameTimeMsec() - teacher->lastFrameTimeMsec())));
    EXPECT_LE(qAbs(me->lastFrameTimeMsec() - teacher->lastFrameTimeMsec()), 1500)
        << me->lastFrameTimeMsec() << " vs " << teacher->lastFrameTimeMsec();

    // The end: back to the start, and the page is told.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return screen.playersState() == ZQReplayScreen::Finished; }, 15000));
    const QJsonObject results = TestSupport::pageResults(web);
    QList<qint64> starts;
    for (const QJsonValue& start : TestSupport::receivedEvents(results, "timeReplayStart"))
        starts << start.toObject().value("time").toInteger();
    ASSERT_GE(starts.size(), 5);
    for (int i = 1; i < starts.size() - 1; ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 1000) << i;
    const QJsonArray jumps = TestSupport::receivedEvents(results, "timeReplayJump");
    ASSERT_FALSE(jumps.isEmpty());
    EXPECT_EQ(jumps.last().toObject().value("time").toInteger(), 0);
    EXPECT_EQ(jumps.last().toObject().value("duration").toInteger(), ClipSeconds * 1000);
    const QJsonArray pauses = TestSupport::receivedEvents(results, "timeReplayPause");
    ASSERT_FALSE(pauses.isEmpty());
    EXPECT_EQ(pauses.last().toObject().value("time").toInteger(), 0);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// The teacher's recording is missing at first: the screen asks, and
// "重新加载" plays it once it is there.
TEST(ReplayEndToEnd, TeachersStreamMissingAtFirstPlaysAfterReload) {
    RecordedLesson lesson;
    QString errors;
    ASSERT_TRUE(copyFixture(QStringLiteral("wvjb-setup.js"), lesson.folder.path()));
    ASSERT_TRUE(copyFixture(QStringLiteral("driven-page.js"), lesson.folder.path()));
    QFile page(lesson.path(QStringLiteral("replay.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly) && page.write(Page) > 0);
    page.close();
    ASSERT_TRUE(lesson.start({"recorded.mp4", "me.mp4"}, 4, &errors)) << qPrintable(errors);

    ZQTestEnvironment env;
    env.login(Watcher, ZQUserManager::Student);
    ZQSettings settings;
    NoAlerts alerts;
    ZQReplayScreen screen(lesson.server.url(QStringLiteral("/replay.html")),
                          {env.user, env.user, settings, alerts, ZQTimerSource::system()});
    screen.resize(1280, 800);
    screen.show();
    QWebEnginePage* web = screen.pptWebView()->page();
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return TestSupport::pageResults(web).value("ready").toBool(); }, 30000));
    TestSupport::askPage(web, QStringLiteral("enterRoom"),
                         QJsonObject{{"users", QJsonArray{user(1, 1, lesson.url("teacher.mp4"), 0),
                                                          user(Watcher, 2, lesson.url("me.mp4"), 250)}}});
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return screen.playersState() == ZQReplayScreen::MasterFailed; }, 15000));
    ASSERT_EQ(alerts.shown, QStringList{QStringLiteral("主视频解析失败, 是否重试?")});
    ASSERT_TRUE(QFile::copy(lesson.path("recorded.mp4"), lesson.path("teacher.mp4")));
    alerts.tap(1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return screen.playersState() == ZQReplayScreen::Playing; }, 15000))
        << screen.playersState();
    ZQRPlayer* teacher = screen.nodeFor(1)->player();
    EXPECT_TRUE(TestSupport::waitFor([&] { return teacher->lastFrameTimeMsec() >= 1000; }, 10000))
        << teacher->playerState() << " " << int(teacher->mediaPlayer()->status()) << " "
        << teacher->mediaPlayer()->position() << " " << teacher->playInProgress() << " "
        << teacher->lastFrameTimeMsec();
}

} // namespace
