#include "../ReplayMedia.h"
#include "../StreamRelay.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "panels/alerts/ZQAlertProtocol.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQTimerSource.h"
#include "replay/screen/ZQReplayScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

// The replay page served beside the recordings, and the real screen on it as
// the watcher sees it.
class ReplayOnPage {
public:
    // Makes the clips (each `seconds` long) and serves them with the page.
    bool start(const QStringList& clips, int seconds, QString* errors) {
        QFile page(lesson.path(QStringLiteral("replay.html")));
        if (!copyFixture(QStringLiteral("wvjb-setup.js"), lesson.folder.path()) ||
            !copyFixture(QStringLiteral("driven-page.js"), lesson.folder.path()) ||
            !page.open(QIODevice::WriteOnly) || page.write(Page) <= 0) {
            *errors = QStringLiteral("cannot write the replay page");
            return false;
        }
        page.close();
        return lesson.start(clips, seconds, errors);
    }

    // Shows the screen on the page; true once the page is ready.
    bool open() {
        env.login(Watcher, ZQUserManager::Student);
        screen = std::make_unique<ZQReplayScreen>(
            lesson.server.url(QStringLiteral("/replay.html")),
            ZQReplayScreenServices{env.user, env.user, settings, alerts, ZQTimerSource::system()});
        screen->resize(1280, 800);
        screen->show();
        web = screen->pptWebView()->page();
        return TestSupport::waitFor([&] { return TestSupport::pageResults(web).value("ready").toBool(); },
                                    30000);
    }

    RecordedLesson lesson;
    ZQTestEnvironment env;
    ZQSettings settings;
    NoAlerts alerts;
    std::unique_ptr<ZQReplayScreen> screen;
    QWebEnginePage* web = nullptr;
};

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
    ReplayOnPage replay;
    QString errors;
    ASSERT_TRUE(replay.start({"teacher.mp4", "me.mp4", "classmate.mp4"}, ClipSeconds, &errors))
        << qPrintable(errors);
    ASSERT_TRUE(replay.open());
    ZQReplayScreen& screen = *replay.screen;
    QWebEnginePage* web = replay.web;
    const RecordedLesson& lesson = replay.lesson;
    const NoAlerts& alerts = replay.alerts;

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
    // The wait allows more, as a loaded machine drops pictures; the figure is
    // the time taken. Its frame must pass the point it was set back from, so
    // the return to the start at the end cannot count.
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher->lastFrameTimeMsec() >= 5500; }, 10000));
    const qint64 setBackFrom = teacher->mediaPlayer()->position();
    me->mediaPlayer()->setPosition(qMax<qint64>(0, setBackFrom - 5000));
    QElapsedTimer correcting;
    correcting.start();
    const bool corrected = TestSupport::waitFor(
        [&] {
            return me->lastFrameTimeMsec() >= setBackFrom &&
                   qAbs(me->lastFrameTimeMsec() - teacher->lastFrameTimeMsec()) <= 1500;
        },
        4000);
    ::testing::Test::RecordProperty("correctionMs", int(correcting.elapsed()));
    EXPECT_TRUE(corrected) << me->lastFrameTimeMsec() << " vs " << teacher->lastFrameTimeMsec();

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

// A lesson whose classmate's stream comes through a relay that the test can
// stop, the way a network stops: nginx still answers, the data stops coming.
class StalledLesson : public ReplayOnPage {
public:
    static constexpr quint64 Classmate = 3;
    static constexpr int Seconds = 16;

    ~StalledLesson() { screen.reset(); } // its players read through the relay

    bool start(QString* errors) {
        return ReplayOnPage::start({"teacher.mp4", "me.mp4", "classmate.mp4"}, Seconds, errors) &&
               relay.listen(lesson.server.url(QStringLiteral("/")));
    }

    // Hands the classmate's stream on only `leadMs` ahead of where its player
    // stands, so that its buffer runs dry soon after the relay stops.
    void keepShort(qint64 leadMs) {
        const double bytesPerMs = double(QFileInfo(lesson.path("classmate.mp4")).size()) / (Seconds * 1000);
        relay.setAllowance([this, leadMs, bytesPerMs] {
            const ZQRPlayerMode* node = screen ? screen->nodeFor(Classmate) : nullptr;
            const ZQRMediaPlayer* media = node && node->player() ? node->player()->mediaPlayer() : nullptr;
            // The head of the file (its index) goes at once.
            return 64 * 1024 + qint64(double((media ? media->position() : 0) + leadMs) * bytesPerMs);
        });
    }

    // The screen with the teacher and the watcher on stage and the classmate
    // announced; playing.
    void enter(bool classmateOnStage) {
        ASSERT_TRUE(open());
        TestSupport::askPage(
            web, QStringLiteral("enterRoom"),
            QJsonObject{
                {"users", QJsonArray{user(1, 1, lesson.url("teacher.mp4"), 0),
                                     user(Watcher, 2, lesson.url("me.mp4"), 250),
                                     user(Classmate, 2, relay.url("/classmate.mp4").toString(), 500)}}});
        TestSupport::askPage(web, QStringLiteral("renderVideo"),
                             QJsonObject{{"data", QJsonArray{qint64(Classmate)}}});
        if (classmateOnStage) {
            TestSupport::askPage(web, QStringLiteral("moveCamera"),
                                 QJsonObject{{"uid", qint64(Classmate)},
                                             {"action", "end"},
                                             {"x", 500},
                                             {"y", 300},
                                             {"width", 320},
                                             {"height", 240}});
        }
        ASSERT_TRUE(TestSupport::waitFor([&] {
            const ZQRPlayerMode* node = screen->nodeFor(Classmate);
            return node && node->isSynchronous() && node->isNormalized() == classmateOnStage;
        }));
        ASSERT_TRUE(
            TestSupport::waitFor([&] { return screen->playersState() == ZQReplayScreen::Playing; }, 20000))
            << screen->playersState();
        teacher = screen->nodeFor(1)->player();
        me = screen->nodeFor(Watcher)->player();
        classmate = screen->nodeFor(Classmate)->player();
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [this] {
            const Moment now{clock.elapsed(), screen->playersState(), teacher->playerState(),
                             me->playerState(), classmate->playerState()};
            if (trace.isEmpty() || !trace.last().sameStates(now))
                trace << now;
        });
        watch.start(10);
    }

    // The screen's and the players' states from one change to the next.
    struct Moment {
        qint64 ms;
        uint screen, teacher, me, classmate;
        bool sameStates(const Moment& o) const {
            return screen == o.screen && teacher == o.teacher && me == o.me && classmate == o.classmate;
        }
    };

    // The start of playing is over: the players' first reports (a start's or a
    // seek's Buffering and Buffered) may hold everyone for a moment.
    bool playingSteadily() const {
        return screen->playersState() == ZQReplayScreen::Playing && teacher->lastFrameTimeMsec() >= 1500 &&
               !trace.isEmpty() && clock.elapsed() - trace.last().ms >= 500;
    }

    // Waits of the screen since `from` that no player on stage explains: a
    // wait that lasts, or one without a player on stage buffering just before
    // (the screen hears of a state a few turns of the event loop later).
    QList<Moment> waitsForTheClassmate(qsizetype from) const {
        QList<Moment> waits;
        for (qsizetype i = from; i < trace.size(); ++i) {
            const Moment& m = trace[i];
            if (m.screen != ZQReplayScreen::Waiting)
                continue;
            const qint64 end = i + 1 < trace.size() ? trace[i + 1].ms : clock.elapsed();
            bool explained = false;
            for (qsizetype j = i; j >= 0 && trace[j].ms >= m.ms - 100; --j)
                explained |= trace[j].teacher == ZQRPlayer::Buffering || trace[j].me == ZQRPlayer::Buffering;
            if (!explained || end - m.ms > 1000)
                waits << m;
        }
        return waits;
    }

    // What the screen and its players went through, for a failure's message.
    std::string story() const {
        QString text;
        for (const Moment& m : trace)
            text += QStringLiteral("\n%1 ms: screen %2, players %3 %4 %5")
                        .arg(m.ms)
                        .arg(m.screen)
                        .arg(m.teacher)
                        .arg(m.me)
                        .arg(m.classmate);
        return text.toStdString();
    }

    QList<qint64> pageTimes(const char* name) const {
        QList<qint64> times;
        for (const QJsonValue& event : TestSupport::receivedEvents(TestSupport::pageResults(web), name))
            times << event.toObject().value("time").toInteger();
        return times;
    }

    ReplayTest::StreamRelay relay;
    ZQRPlayer* teacher = nullptr;
    ZQRPlayer* me = nullptr;
    ZQRPlayer* classmate = nullptr;
    QElapsedTimer clock;
    QTimer watch;
    QList<Moment> trace;
};

// Off stage the classmate is only kept in step: its player stands and is
// moved to the teacher's time. A correction that needs data the network no
// longer sends leaves its buffer empty for 3 s; nobody waits for it, and it is
// in step again once the data comes.
TEST(ReplayEndToEnd, StallOffStageHoldsNobodyAndIsCorrectedAfter) {
    StalledLesson l;
    QString errors;
    ASSERT_TRUE(l.start(&errors)) << qPrintable(errors);
    // Short of the seconds a correction jumps to, so that it must ask.
    l.keepShort(2000);
    ASSERT_NO_FATAL_FAILURE(l.enter(false));
    ASSERT_TRUE(TestSupport::waitFor([&] { return l.playingSteadily(); }, 10000)) << l.story();
    const qsizetype traceAtHold = l.trace.size();
    const int requestsBefore = l.relay.requests();
    l.relay.hold(true);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return l.relay.requests() > requestsBefore && l.classmate->playerState() == ZQRPlayer::Buffering;
        },
        10000))
        << l.relay.requests() << " " << l.classmate->playerState() << l.story();
    ::testing::Test::RecordProperty("offStageEmptyAfterMs", int(clock.elapsed()));

    // Stalled while the teacher plays two seconds on, and the page hears it.
    const qint64 teacherAtStall = l.teacher->lastFrameTimeMsec();
    const int startsAtStall = l.pageTimes("timeReplayStart").size();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return l.teacher->lastFrameTimeMsec() - teacherAtStall >= 2000 &&
                   l.pageTimes("timeReplayStart").size() - startsAtStall >= 2;
        },
        15000))
        << l.story();
    EXPECT_GE(l.teacher->lastFrameTimeMsec() - teacherAtStall, 2000);
    EXPECT_GE(l.pageTimes("timeReplayStart").size() - startsAtStall, 2);
    EXPECT_EQ(l.classmate->playerState(), ZQRPlayer::Buffering);

    l.relay.setAllowance(nullptr);
    l.relay.hold(false);
    clock.restart();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return l.classmate->playerState() == ZQRPlayer::Playable &&
                   qAbs(l.classmate->currentItemTimeMSecond() - l.teacher->currentTimeMSecond()) <= 3000;
        },
        10000))
        << l.classmate->playerState() << " " << l.classmate->currentItemTimeMSecond() << " vs "
        << l.teacher->currentTimeMSecond();
    ::testing::Test::RecordProperty("offStageInStepAfterMs", int(clock.elapsed()));
    ::testing::Test::RecordProperty("offStageDriftAfterMs", int(qAbs(l.classmate->currentItemTimeMSecond() -
                                                                     l.teacher->currentTimeMSecond())));
    // And stays in step (2000 ms at whole seconds, plus one second).
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 2000) {
        QTest::qWait(100);
        EXPECT_LE(qAbs(l.classmate->currentItemTimeMSecond() - l.teacher->currentTimeMSecond()), 3000);
    }
    // Nobody waited for it. (A player on stage may still flicker through
    // Buffering on its own, as GStreamer's buffering reports come; such a
    // wait is not the classmate's.)
    EXPECT_TRUE(l.waitsForTheClassmate(traceAtHold).isEmpty()) << l.story();
    EXPECT_EQ(l.screen->playersState(), ZQReplayScreen::Playing) << l.story();
    EXPECT_TRUE(l.alerts.shown.isEmpty());
}

// On stage the classmate plays with the others. When its buffer runs dry
// everyone waits and the page is told; 3 s later the data comes again and
// all play on.
TEST(ReplayEndToEnd, StallOnStageHoldsEveryoneThenAllResume) {
    StalledLesson l;
    QString errors;
    ASSERT_TRUE(l.start(&errors)) << qPrintable(errors);
    l.keepShort(4000);
    ASSERT_NO_FATAL_FAILURE(l.enter(true));
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return l.playingSteadily() && l.classmate->lastFrameTimeMsec() >= 1000; }, 10000))
        << l.story();
    const int pausesBefore = l.pageTimes("timeReplayPause").size();
    l.relay.hold(true);
    QElapsedTimer clock;
    clock.start();
    // Its buffer runs dry: everyone waits for it, and the page is told.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return l.screen->playersState() == ZQReplayScreen::Waiting &&
                   l.classmate->playerState() == ZQRPlayer::Buffering;
        },
        10000))
        << l.story();
    ::testing::Test::RecordProperty("onStageEmptyAfterMs", int(clock.elapsed()));
    ASSERT_TRUE(TestSupport::waitFor([&] { return l.pageTimes("timeReplayPause").size() > pausesBefore; }));
    const qint64 pausedAt = l.pageTimes("timeReplayPause").last();
    EXPECT_NEAR(double(pausedAt), double(l.teacher->currentTimeMSecond()), 1.0);

    // Stalled 3 s: everyone holds (frames already on their way still show).
    const qint64 teacherHeldAt = l.teacher->lastFrameTimeMsec();
    const qint64 meHeldAt = l.me->lastFrameTimeMsec();
    QElapsedTimer stalled;
    stalled.start();
    while (stalled.elapsed() < 3000) {
        QTest::qWait(100);
        ASSERT_EQ(l.screen->playersState(), ZQReplayScreen::Waiting) << l.story();
    }
    EXPECT_LE(l.teacher->lastFrameTimeMsec() - teacherHeldAt, 500);
    EXPECT_LE(l.me->lastFrameTimeMsec() - meHeldAt, 500);

    const int startsAtRelease = l.pageTimes("timeReplayStart").size();
    l.relay.setAllowance(nullptr);
    l.relay.hold(false);
    clock.restart();
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return l.screen->playersState() == ZQReplayScreen::Playing; }, 10000))
        << l.story();
    ::testing::Test::RecordProperty("onStageResumedAfterMs", int(clock.elapsed()));
    // All play on from where they stood, and the page hears the time again.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            return l.teacher->lastFrameTimeMsec() >= teacherHeldAt + 1000 &&
                   l.me->lastFrameTimeMsec() >= meHeldAt + 1000 &&
                   l.classmate->lastFrameTimeMsec() >= teacherHeldAt;
        },
        10000));
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return l.pageTimes("timeReplayStart").size() > startsAtRelease; }));
    const qint64 startedAt = l.pageTimes("timeReplayStart").last();
    EXPECT_GT(startedAt, pausedAt);
    EXPECT_LE(startedAt, pausedAt + 2000);
    const qint64 drift = qAbs(l.classmate->lastFrameTimeMsec() - l.teacher->lastFrameTimeMsec());
    ::testing::Test::RecordProperty("onStageDriftAfterMs", int(drift));
    EXPECT_LE(drift, 3000);
    EXPECT_TRUE(l.alerts.shown.isEmpty());
}

// The teacher's recording is missing at first: the screen asks, and
// "重新加载" plays it once it is there.
TEST(ReplayEndToEnd, TeachersStreamMissingAtFirstPlaysAfterReload) {
    ReplayOnPage replay;
    QString errors;
    ASSERT_TRUE(replay.start({"recorded.mp4", "me.mp4"}, 4, &errors)) << qPrintable(errors);
    ASSERT_TRUE(replay.open());
    ZQReplayScreen& screen = *replay.screen;
    QWebEnginePage* web = replay.web;
    const RecordedLesson& lesson = replay.lesson;
    NoAlerts& alerts = replay.alerts;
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
