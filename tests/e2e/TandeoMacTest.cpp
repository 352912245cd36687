// The real program, offscreen, against the local platform.
#include "TandeoMac.h"
#include "EngineEvents.h"
#include "GrabArtefact.h"
#include "JanusServer.h"
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "PrivatePulseAudio.h"
#include "ProbeApi.h"
#include "QosCollector.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "ZQAppTool.h"
#include "ZQSingleInstance.h"
#include "ZQTestEnvironment.h"
#include "ZQWebRootViewController.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/window/ZQNativeMathViewController.h"
#include "panels/topbar/ZQNTopBar.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "platform/settings/ZQSettings.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQPlistStorage.h"
#include "web/container/ZQMainWebPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <atomic>
#include <csignal>
#include <cstdio>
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
    // From the home page into its native classroom; the root controller once
    // the classroom is there, else null.
    ZQWebRootViewController* enterNativeClassroom(TandeoMac& program) {
        if (!waitForPage(program, ".html"))
            return nullptr;
        ZQWebRootViewController* root = program.window.webRootViewController();
        root->loadUrl(platform.pageUrl("students/home.html"));
        if (!waitForPage(program, "/pages/students/home.html") ||
            !TestSupport::waitFor([&] { return program.services.user.isWebLogin(); }, 30000))
            return nullptr;
        // The page may still be settling its login: the link is followed once it is there.
        QElapsedTimer sinceClick;
        const bool entered = TestSupport::waitFor(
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
            30000);
        return entered ? root : nullptr;
    }
    // Whether the view's middle shows a picture: neither the slot's backdrop
    // nor the placeholder's ground, and more than one colour along a line.
    static bool showsPicture(QWidget* window, QWidget* view) {
        const QImage grab = window->grab().toImage();
        const QRect area(view->mapTo(window, QPoint(0, 0)), view->size());
        const int y = area.center().y();
        QSet<QRgb> colours;
        for (int x = area.left() + 4; x < area.right() - 4; x += 4)
            colours.insert(grab.pixel(x, y));
        const QRgb middle = grab.pixel(area.center());
        return colours.size() > 3 && middle != QColor(52, 52, 82).rgb() && middle != QColor(60, 60, 93).rgb();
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
    // A span in which no second classroom window may open.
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

// The classroom is shown in the window's content under its menu bar and is
// laid out for that area: the courseware and the tile column end as far above
// the bottom as the courseware starts below the top bar. The menu bar keeps its
// height with the lesson-audio menu that the program adds after its first
// page; without that menu it empties when the line menu steps aside.
TEST_F(TandeoMacEndToEnd, theNativeClassroomIsLaidOutForTheAreaItIsShownIn) {
    for (const bool lessonAudioMenu : {true, false}) {
        SCOPED_TRACE(lessonAudioMenu ? "with the lesson-audio menu" : "with the line menu alone");
        TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
        program.window.show();
        if (lessonAudioMenu)
            program.window.addLessonAudioMenu();
        ZQWebRootViewController* root = enterNativeClassroom(program);
        ASSERT_NE(root, nullptr);
        auto* classroom = dynamic_cast<ZQNativeMathViewController*>(root->mathVC());
        ASSERT_NE(classroom, nullptr);
        // The slide ends with the classroom over the whole container.
        ASSERT_TRUE(TestSupport::waitFor([&] { return classroom->geometry() == root->rect(); }))
            << classroom->height() << " in " << root->height();
        EXPECT_EQ(root->height() < program.window.height(), lessonAudioMenu);
        EXPECT_EQ(classroom->size(), classroom->zqContentSize());
        const QRect courseware = classroom->pptWebView()->geometry();
        const int above = courseware.top() - classroom->topBar()->geometry().bottom() - 1;
        const int below = classroom->height() - courseware.bottom() - 1;
        EXPECT_EQ(above, below);
    }
}

// The home page's native classroom: the student's own tile shows the local
// engine's camera, the teacher's and the classmate's seats their pictures,
// until the classmate's engine joins the channel and its pattern replaces the
// picture.
TEST_F(TandeoMacEndToEnd, theNativeClassroomShowsTheLocalCameraAndAClassmateWhoJoins) {
    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.show();
    ZQWebRootViewController* root = enterNativeClassroom(program);
    ASSERT_NE(root, nullptr);
    QWidget* window = root->mathVC()->widget();
    const auto showsPicture = [&](QWidget* view) { return TandeoMacEndToEnd::showsPicture(window, view); };

    // The own tile is live; the teacher and the classmate are away.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return visibleIn<ZQMVideoContainer>(window).size() == 1; }, 30000));
    ZQMVideoContainer* own = visibleIn<ZQMVideoContainer>(window).first();
    EXPECT_TRUE(TestSupport::waitFor([&] { return showsPicture(own); }, 20000));
    EXPECT_EQ(visibleIn<ZQMPlaceholderView>(window).size(), 2);

    // The classmate's engine joins the lesson's channel with its camera.
    ZQRtcLocalEngine classmate(program.services.rtcEngines.hub());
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

// The classmate of a lesson through Janus, run as a program of its own.
constexpr char kClassmateVariable[] = "TANDEO_TEST_JANUS_CLASSMATE";
constexpr char kClassmateReady[] = "the classmate saw and heard the program\n";
constexpr char kClassmateSawReturn[] = "the classmate saw the program again\n";
constexpr quint64 kProgramUid = 4242; // the courseware page's student
constexpr quint64 kClassmateUid = 4343;

void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// The classmate joins the lesson's channel with its camera (the test pattern)
// and a 660 Hz microphone, sees the program's pattern and hears its 440 Hz
// microphone on its own speaker, loses the server with the program and sees
// it again once the server is back; it stays until its program is ended.
int runClassmate(const QStringList& lesson) {
    const QString janus = lesson.value(0);
    const QString pulse = lesson.value(1);
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus}});
    EngineEvents events;
    FakeRenderView program;
    // It meets the program through the media server: its hub stays empty.
    ZQRtcLocalEngine engine(std::make_shared<ZQRtcLocalHub>());
    engine.setObserver(&events);
    engine.enableVideo(true);
    engine.startPreview();
    engine.setRemoteView(kProgramUid, ZQRtcVideoRenderRef(&program), ZQRtcVideoRenderTarget::Fit);
    PrivatePulseAudio::Recording speaker(pulse, QStringLiteral("classmateSpeaker.monitor"));
    if (engine.setDevice(ZQRtc::DeviceKind::Microphone, QStringLiteral("tone660")) != ZQRtc::Ok ||
        engine.setDevice(ZQRtc::DeviceKind::Speaker, QStringLiteral("classmateSpeaker")) != ZQRtc::Ok ||
        engine.join(QStringLiteral("local-77"), kClassmateUid) != ZQRtc::Ok)
        return 2;
    const auto seesTheProgram = [&](int after) {
        return TestSupport::waitFor(
            [&] { return program.frames > after + 10 && TestPatternReader::isOf(program.last, kProgramUid); },
            30000);
    };
    if (!seesTheProgram(0))
        return 3;
    double tone = 0;
    if (!TestSupport::waitFor([&] { return (tone = ToneAnalysis::heard(speaker, 440)) > 1000; }, 30000)) {
        std::fprintf(stderr, "the classmate hears the program's tone at %.0f\n", tone);
        return 4;
    }
    say(kClassmateReady);
    if (!TestSupport::waitFor([&] { return events.count("lost") > 0 && events.countOf("rejoined") > 0; },
                              60000))
        return 5;
    if (!seesTheProgram(program.frames))
        return 6;
    say(kClassmateSawReturn);
    engine.setObserver(nullptr);
    // Stays until the parent ends it.
    TestSupport::waitFor([] { return false; }, 120000);
    return 0;
}

// The real program's native classroom holds its lesson through a Janus server
// with a classmate that is a program of its own (its own home folder): the
// program's window shows the classmate's pattern, the classmate sees the
// program's camera and hears its microphone. The server killed mid-lesson:
// the program's main thread goes on, the lesson page hears the connection
// lost, and once the server is back the classmate's picture moves again.
// Janus and both programs run in a network namespace of the test's own, with
// their own PulseAudio.
TEST_F(TandeoMacEndToEnd, theNativeClassroomHoldsItsLessonThroughJanusAndSurvivesItsRestart) {
    if (qEnvironmentVariableIsSet(kClassmateVariable)) {
        const int code = runClassmate(qEnvironmentVariable(kClassmateVariable).split(u' '));
        ASSERT_EQ(code, 0);
        return;
    }
    // A skip inside the namespace would read as a pass outside it.
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty())
        GTEST_SKIP() << "pulseaudio and parec are needed";
    RUN_IN_OWN_NAMESPACE(
        "TandeoMacEndToEnd.theNativeClassroomHoldsItsLessonThroughJanusAndSurvivesItsRestart")
    // Microphones that hear a steady tone each, and a speaker each. The
    // program's are the defaults: its speaker, loaded first, is the default
    // sink (setting a default sink would move the tones onto it).
    PrivatePulseAudio pulse(
        {
            "module-null-sink sink_name=programSpeaker rate=48000 channels=1",
            "module-null-sink sink_name=classmateSpeaker rate=48000 channels=1",
            "module-null-sink sink_name=voice440 rate=48000 channels=1",
            "module-sine sink=voice440 frequency=440",
            "module-remap-source source_name=tone440 master=voice440.monitor channels=1",
            "module-null-sink sink_name=voice660 rate=48000 channels=1",
            "module-sine sink=voice660 frequency=660",
            "module-remap-source source_name=tone660 master=voice660.monitor channels=1",
        },
        {"set-default-source tone440"});
    if (!pulse.problem().isEmpty())
        GTEST_SKIP() << pulse.problem().toStdString();
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    QVariantMap values = platform.settingsOverrides("login.html");
    values.insert(ZQSettings::MediaServer, janus.url());
    TestSupport::SettingsFile withJanus(values);

    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.show();
    ZQWebRootViewController* root = enterNativeClassroom(program);
    ASSERT_NE(root, nullptr);
    QWidget* window = root->mathVC()->widget();
    auto* classroom = dynamic_cast<ZQNativeMathViewController*>(root->mathVC());
    ASSERT_NE(classroom, nullptr);
    // The last picture of a user that a tile of the window shows.
    const auto shownOf = [&](quint64 uid) {
        for (ZQMVideoContainer* tile : visibleIn<ZQMVideoContainer>(window)) {
            for (ZQRtcVideoWidget* view : tile->findChildren<ZQRtcVideoWidget*>()) {
                const QImage picture = view->lastFrame().toImage();
                if (view->isVisibleTo(window) && TestPatternReader::isOf(picture, uid) &&
                    showsPicture(window, tile))
                    return picture;
            }
        }
        return QImage();
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return !shownOf(kProgramUid).isNull(); }, 30000))
        << "the own tile shows not the camera";

    // The classmate's program joins.
    QTemporaryDir classmateHome;
    QProcess classmate;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TANDEO_TEST_HOME", classmateHome.path());
    environment.insert("HOME", classmateHome.path());
    environment.insert(kClassmateVariable, janus.url() + u' ' + qEnvironmentVariable("PULSE_SERVER"));
    classmate.setProcessEnvironment(environment);
    classmate.setProcessChannelMode(QProcess::MergedChannels);
    classmate.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=TandeoMacEndToEnd."
                     "theNativeClassroomHoldsItsLessonThroughJanusAndSurvivesItsRestart"});
    ASSERT_TRUE(classmate.waitForStarted());
    QByteArray classmateSaid;
    const auto classmateSays = [&](const char* line) {
        return TestSupport::waitFor(
                   [&] {
                       classmateSaid += classmate.readAll();
                       return classmateSaid.contains(line) || classmate.state() == QProcess::NotRunning;
                   },
                   40000) &&
               classmateSaid.contains(line);
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return !shownOf(kClassmateUid).isNull(); }, 30000))
        << "the classmate's tile shows not its pattern\n"
        << janus.log().toStdString();
    ASSERT_TRUE(classmateSays(kClassmateReady)) << classmateSaid.toStdString();
    // The program plays the classmate's microphone.
    const auto speaker = pulse.record(QStringLiteral("programSpeaker.monitor"));
    double tone = 0;
    EXPECT_TRUE(
        TestSupport::waitFor([&] { return (tone = ToneAnalysis::heard(*speaker, 660)) > 1000; }, 20000))
        << tone;
    (void)TestSupport::saveGrab(window, QStringLiteral("program-janus-window"));

    // The server goes and comes back; the main thread is watched all along.
    const auto onlineStates = [&] {
        QList<int> states;
        const QJsonObject results = TestSupport::pageResults(classroom->pptPage());
        for (const QJsonValue& data : TestSupport::receivedEvents(results, "agoraNetworkQuality")) {
            const QJsonObject event = data.isString()
                                          ? QJsonDocument::fromJson(data.toString().toUtf8()).object()
                                          : data.toObject();
            if (event.contains("isOnline"))
                states << event.value("isOnline").toInt();
        }
        return states;
    };
    const qint64 lastBefore = TestPatternReader::frameIndexOf(shownOf(kClassmateUid));
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    sinceTick.start();
    watch.start(50);
    janus.stop();
    ASSERT_TRUE(TestSupport::waitFor([&] { return onlineStates().endsWith(0); }, 30000))
        << "the page heard not of the lost connection";
    const QString again = janus.start();
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_TRUE(TestSupport::waitFor([&] { return onlineStates().endsWith(1); }, 30000))
        << "the page heard not of the connection's return";
    EXPECT_TRUE(TestSupport::waitFor(
        [&] {
            const QImage shown = shownOf(kClassmateUid);
            return !shown.isNull() && TestPatternReader::frameIndexOf(shown) > lastBefore;
        },
        30000))
        << "the classmate's picture came not back";
    EXPECT_TRUE(classmateSays(kClassmateSawReturn)) << classmateSaid.toStdString();
    watch.stop();
    EXPECT_LT(longestStall, 2000) << "the main thread stood still";
    classmate.kill();
    classmate.waitForFinished();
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
    // A private runtime folder of the test's own (a temporary folder is made 0700).
    QTemporaryDir sockets;
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sockets.path()));
    ASSERT_TRUE(ZQSingleInstance::standardName().startsWith(sockets.path()));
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
    if (previousRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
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

// A home folder of the test's own for the life of the object, so that the
// program's stored data (browser profile, user defaults) starts empty.
class ScopedHome {
public:
    ScopedHome()
        : m_previous(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    ~ScopedHome() { qputenv("HOME", m_previous); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

QAction* toolItem(TandeoMac& program, int tag) {
    for (QAction* item : program.window.toolMenu()->actions()) {
        if (ZQAppTool::tagOf(item) == tag)
            return item;
    }
    return nullptr;
}

// A line switch to the second domain rebuilds the content on the home page of
// another host: the rebuilt browser writes the login cookie there, so the page
// stays and nobody is logged out. The tool menu's reset then logs out and
// leaves nothing of what the pages stored on either host.
TEST_F(TandeoMacEndToEnd, theWebLoginSurvivesALineSwitchAndTheLogoutLeavesNoStorage) {
    ScopedHome home;
    // The pages' host is line 2's (the line of a run that chose none); line 3's is another name of it.
    QVariantMap values = platform.settingsOverrides("login.html");
    values.insert("hosts/pageHosts", "127.0.0.1,localhost");
    values.insert("lines/webHost", "127.0.0.1");
    values.insert("lines/secondClassroomHost", "localhost");
    TestSupport::SettingsFile lines(values);
    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.show();
    ASSERT_TRUE(waitForPage(program, "/pages/login.html"));
    program.window.webRootViewController()->page()->runJavaScript("document.getElementById('enter').click()");
    ASSERT_TRUE(TestSupport::waitFor([&] { return program.services.user.isWebLogin(); }, 30000));
    const QString token = program.services.user.authToken();
    ASSERT_FALSE(token.isEmpty());
    QPointer<ZQWebRootViewController> first = program.window.webRootViewController();
    // The home page as a page of the running session: without the login it goes to the login page.
    first->loadUrl(platform.pageUrl("students/home.html?session=required"));
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return first->page()->url().query() == "session=required" && !first->page()->isLoading(); },
        30000));
    TestSupport::evaluateJson(first->page(), "localStorage.setItem('kept', 'main'), 1");

    // Line 3: the classroom host of the second domain.
    toolItem(program, 3)->trigger();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            ZQWebRootViewController* root = program.window.webRootViewController();
            return root != first && root->page() && root->page()->url().host() == "localhost" &&
                   root->page()->url().path() == "/pages/students/home.html" && !root->page()->isLoading();
        },
        30000));
    QPointer<ZQWebRootViewController> second = program.window.webRootViewController();
    // A span in which the new page may not go to the login page.
    QTest::qWait(1000);
    ASSERT_TRUE(program.services.user.isWebLogin()) << "the page went to the login page, which logged out";
    ASSERT_EQ(program.window.webRootViewController(), second);
    EXPECT_EQ(second->page()->url().path(), "/pages/students/home.html");
    EXPECT_EQ(TestSupport::evaluateJson(second->page(), "document.cookie.split('; ').sort()"),
              (QJsonArray{"kez-token=" + token, "kez-type=s"}));
    TestSupport::evaluateJson(second->page(), "localStorage.setItem('kept', 'second'), 1");

    // The reset logs out, clears the browser's data and then resets the line.
    toolItem(program, ZQAppTool::ResetTag)->trigger();
    EXPECT_FALSE(program.services.user.isWebLogin());
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            ZQWebRootViewController* root = program.window.webRootViewController();
            return root != second && root && root->page() &&
                   root->page()->url().path() == "/pages/login.html" && !root->page()->isLoading();
        },
        30000));
    EXPECT_EQ(program.services.route.currentLine(), 2);
    ZQWebRootViewController* after = program.window.webRootViewController();
    for (const QString& origin :
         {platform.baseUrl(), QString(platform.baseUrl()).replace("127.0.0.1", "localhost")}) {
        SCOPED_TRACE(origin.toStdString());
        after->loadUrl(origin + "/pages/plain.html");
        ASSERT_TRUE(TestSupport::waitFor(
            [&] {
                return after->page()->url().toString().startsWith(origin) &&
                       after->page()->url().path() == "/pages/plain.html" && !after->page()->isLoading();
            },
            30000));
        EXPECT_EQ(TestSupport::evaluateJson(after->page(), "[localStorage.length, document.cookie]"),
                  (QJsonArray{0, ""}));
    }
    EXPECT_FALSE(program.services.user.isWebLogin());
}

// A later start brings the running program's window to the front.
TEST_F(TandeoMacEndToEnd, aLaterStartBringsTheWindowToTheFront) {
    TandeoMac program(fixedArea(QRect(0, 0, 1440, 870)));
    program.window.showMinimized();
    ASSERT_TRUE(program.window.isMinimized());
    program.takeLaterStart({"tandeo://open?token=a"});
    EXPECT_FALSE(program.window.isMinimized());
    EXPECT_TRUE(program.window.isVisible());
}

// SIGTERM ends the real program as its window's close does: a run ended in a
// classroom 5 s after its login has its login cookie written, so the next
// start is logged in from it, and its exit record kept, which the next start
// sends. Neither run counts as crashed.
TEST(TandeoMacQuitSignal, aRunEndedBySigtermKeepsItsLoginAndItsExitRecord) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    PlatformApi api{platform};
    ProbeApi probes{platform};
    QosCollector collector{platform};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath(folder.filePath("home")));
    const auto settingsFile = [&](const QString& name, const QString& start) {
        const QString path = folder.filePath(name + ".ini");
        QSettings file(path, QSettings::IniFormat);
        const QVariantMap values = platform.settingsOverrides(start);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
        return path;
    };
    const auto environment = [&](const QString& settings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", folder.path()); // made 0700
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.remove(name);
        env.insert("TANDEO_SETTINGS", settings);
        return env;
    };
    const auto loginsWith = [&](const QByteArray& token) {
        qsizetype count = 0;
        for (const PlatformRequest& request : platform.requestsTo("/student/api/v1/students/me"))
            count += request.header("authorization") == token ? 1 : 0;
        return count;
    };
    const auto terminate = [](QProcess& run) {
        run.terminate(); // SIGTERM
        const bool ended = TestSupport::waitFor([&] { return run.state() == QProcess::NotRunning; }, 30000);
        if (!ended)
            run.kill();
        return ended;
    };
    const QByteArray token = "dGFuZGVvK3Rva2VuLzE="; // what the home page logs in with
    // A returning user: the id of an earlier run is kept, so that both runs
    // keep their records in that user's table.
    ASSERT_TRUE(ZQPlistStorage(folder.filePath("home/.local/share/Tandeo/Tandeo/UserStorage"))
                    .saveInfo({{ZQUserDefaultsKeys::UserId, quint64(api.studentId)}}, "UserInfo"));

    // The first run starts on the home page, which logs the user in and goes
    // on to a classroom.
    QProcess first;
    first.setProcessEnvironment(
        environment(settingsFile("first", "students/home.html?next=/pages/classroom.html?classroom_id=77")));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(TANDEO_APP_BINARY), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(TestSupport::waitFor([&] { return loginsWith(token) > 0; }, 60000))
        << "the first run never logged in";
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return !platform.requestsTo("/pages/classroom.html").isEmpty(); }, 30000));
    // A span for the classroom to open: the program shows no sign of it outside.
    QTest::qWait(5000);
    ASSERT_TRUE(terminate(first)) << "SIGTERM did not end the program";

    // The next one starts on the login page, which a kept cookie passes on.
    platform.clearRequests();
    collector.posts.clear();
    QProcess next;
    next.setProcessEnvironment(environment(settingsFile("next", "login.html")));
    next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    next.start(QStringLiteral(TANDEO_APP_BINARY), {});
    ASSERT_TRUE(next.waitForStarted());
    const bool loggedIn = TestSupport::waitFor([&] { return loginsWith(token) > 0; }, 60000);
    const auto sentExitRecord = [&] {
        for (const QosCollector::Received& post : collector.posts) {
            const QJsonArray records = post.body.isArray() ? post.body.toArray() : QJsonArray{post.body};
            for (const QJsonValue& record : records) {
                if (record.toObject().value("sub_event") == "USER_APP_TERMINATE" &&
                    record.toObject().value("classroom_id") == "77")
                    return true;
            }
        }
        return false;
    };
    const bool exitRecord = loggedIn && TestSupport::waitFor(sentExitRecord, 30000);
    EXPECT_TRUE(terminate(next));
    EXPECT_TRUE(loggedIn) << "the next start was logged out";
    EXPECT_TRUE(exitRecord) << "the next start sent no exit record";
    const QString crashFolder = folder.filePath("home/.cache/Tandeo/Tandeo/ZQCrash");
    EXPECT_FALSE(QFile::exists(crashFolder + "/crashed.marker"));
    EXPECT_TRUE(QDir(crashFolder + "/reports").entryList(QDir::Files).isEmpty());
}

// Runs of the real program on a home folder of their own, each with its start
// page, against the local platform.
class ProgramRuns {
public:
    explicit ProgramRuns(LocalPlatform& platform)
        : m_platform(platform) {
        QDir().mkpath(m_folder.filePath("home"));
    }
    bool isValid() const { return m_folder.isValid(); }

    // Starts a run on the page; it reports on the test's error output.
    std::unique_ptr<QProcess> start(const QString& startPage) {
        const QString settings = m_folder.filePath(QStringLiteral("run%1.ini").arg(++m_runs));
        {
            QSettings file(settings, QSettings::IniFormat);
            const QVariantMap values = m_platform.settingsOverrides(startPage);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                file.setValue(it.key(), it.value());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_folder.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", m_folder.path()); // made 0700
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.remove(name);
        env.insert("TANDEO_SETTINGS", settings);
        auto run = std::make_unique<QProcess>();
        run->setProcessEnvironment(env);
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->start(QStringLiteral(TANDEO_APP_BINARY), {});
        return run->waitForStarted() ? std::move(run) : nullptr;
    }
    // Sends the signal and waits for the run's end; kills a run that does not end.
    static bool endBy(QProcess& run, int signal) {
        ::kill(pid_t(run.processId()), signal);
        const bool ended = TestSupport::waitFor([&] { return run.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            run.kill();
            run.waitForFinished();
        }
        return ended;
    }

private:
    LocalPlatform& m_platform;
    QTemporaryDir m_folder;
    int m_runs = 0;
};

// A login lasts across a run that SIGINT ends, ten times in a row: a run
// started on the home page, which logs the user in, is ended once the home
// page shows the logged-in user and the login is known; the next run, started
// on the login page, which a kept cookie passes on, is logged in: its profile
// request carries the token.
TEST(TandeoMacQuitSignal, aLoginLastsAcrossRunsEndedBySigint) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    PlatformApi api{platform};
    ProbeApi probes{platform};
    QosCollector collector{platform};
    const QByteArray token = "dGFuZGVvK3Rva2VuLzE="; // what the home page logs in with
    const auto loggedIn = [&] {
        for (const PlatformRequest& request : platform.requestsTo("/student/api/v1/students/me")) {
            if (request.header("authorization") == token)
                return true;
        }
        return false;
    };
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        ProgramRuns runs(platform);
        ASSERT_TRUE(runs.isValid());
        platform.clearRequests();
        const std::unique_ptr<QProcess> first = runs.start("students/home.html");
        ASSERT_TRUE(first);
        // The home page with the login cookie loads the bridge's script.
        ASSERT_TRUE(TestSupport::waitFor(
            [&] { return loggedIn() && !platform.requestsTo("/pages/wvjb-setup.js").isEmpty(); }, 60000))
            << "the first run never logged in";
        ASSERT_TRUE(ProgramRuns::endBy(*first, SIGINT)) << "SIGINT did not end the program";

        platform.clearRequests();
        const std::unique_ptr<QProcess> next = runs.start("login.html");
        ASSERT_TRUE(next);
        const bool lasted = TestSupport::waitFor(loggedIn, 60000);
        EXPECT_TRUE(ProgramRuns::endBy(*next, SIGTERM));
        ASSERT_TRUE(lasted) << "the next run was logged out";
    }
}

} // namespace
