// The native classroom window from its show to its courseware page's load,
// beside a bare QWebEngineView loading the same page on the same profile in
// the same run, in turns (each round the other one first).
//
//   window_load_bench [rounds, 10 by default]
//
// The window is a teacher's in a six-seat room, logged in through the web, on
// the local platform's courseware page, with recording tiles and a recording
// media adapter: what is timed is the window's own work (views, layout,
// businesses, cookie script, bridge) and the page's load.

#include "BenchSupport.h"
#include "ClassRoomTestSupport.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "PlatformApi.h"
#include "SteppedClock.h"
#include "TestSupport.h"
#include "classroom-window/layout/ZQClassroomVideoLayouts.h"
#include "classroom-window/window/ZQNativeMathViewController.h"
#include "network/reachability/ZQMNetworkReachabilityManager.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQWebPage.h"
#include "web/polling/ZQPollingManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

using BenchSupport::spinUntil;

double window_load_benchMedian(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct window_load_benchBench {
    window_load_benchBench() {
        env.login(9001, ZQUserManager::Teacher);
        env.user.loginWithAuthToken(QStringLiteral("bench-token"));
    }

    ZQNativeMathViewServices services() {
        return {env.user,
                room.classroom,
                env.qos,
                env.sender,
                env.userDefaults,
                ZQSettings::shared(),
                reachability,
                polling,
                env.route,
                [this] {
                    return ZQLiveKitBusinessServices{
                        env.user,
                        room.classroom,
                        env.qos,
                        env.notifications,
                        [this](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
                            return std::make_shared<RecordingNativeLiveKit>(
                                line.myselfId, line.sdkType, room.qosServices(), env.notifications);
                        },
                        tiles,
                        layouts,
                        room.audioPlaySwitch};
                },
                [this] {
                    return ZQRoomBusinessServices{
                        room.classroom,           env.user,           env.qos,
                        env.notifications,        env.route,          env.preClassTest,
                        [] { return QString(); }, room.roomInfoTimers};
                },
                room.chooseEp,
                {}};
    }

    // Milliseconds from the window's show to its page's load; negative on failure.
    double window(QWebEngineProfile* profile, const QString& url) {
        ZQNativeMathViewController controller(
            url, services(), profile,
            ZQNativeMathViewTimes{timers, animations, [] { return qint64(0); }, {}});
        controller.setZqContentSize(QSize(1280, 800));
        bool loaded = false;
        QElapsedTimer clock;
        clock.start();
        controller.show();
        QObject::connect(controller.pptPage(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        const bool done = spinUntil([&] { return loaded; }, 30000);
        const double ms = clock.nsecsElapsed() / 1e6;
        controller.userExit();
        spinUntil([] { return false; }, 50);
        // What leaving dropped, the browser among it, goes before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done ? ms : -1;
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    RecordingVideoModeFactory tiles;
    ZQClassroomVideoLayouts layouts;
    ZQMNetworkReachabilityManager reachability{env.reachability};
    ZQPollingManager polling{env.sender, 24 * 3600 * 1000};
    ManualTimerSource timers;
    SteppedClock animations;
};

// Milliseconds from a bare view's show and load to the page's load; negative on failure.
double bareView(QWebEngineProfile* profile, const QString& url) {
    QWebEngineView view;
    auto* page = new QWebEnginePage(profile, &view);
    view.setPage(page);
    view.resize(1122, 708);
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    QElapsedTimer clock;
    clock.start();
    view.show();
    view.load(QUrl(url));
    const bool done = spinUntil([&] { return loaded; }, 30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    return done ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::prepareHeadlessBrowser("qt.webenginecontext.debug=false;*.info=false;*.warning=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ZQSettings buildSettings;
    ZQSharedObject<ZQSettings>::Installation installed(buildSettings);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    LocalPlatform platform;
    PlatformApi api(platform);
    if (!platform.start()) {
        std::fprintf(stderr, "the local platform did not start\n");
        return 1;
    }
    TestSupport::ScopedSettings settings(platform.settingsOverrides());
    auto* profile = new QWebEngineProfile(QStringLiteral("window-load-bench"));
    ZQBrowserSetup::applyUserAgent(profile);
    const QString page = platform.pageUrl(QStringLiteral("courseware.html"));
    const QString url = page + QStringLiteral("?classroom_id=77&token=room-token&roomType=1V6");

    {
        // The engine and the page's files warm once, untimed.
        window_load_benchBench warm;
        warm.window(profile, url);
        bareView(profile, page);
    }

    QList<double> windows;
    QList<double> bare;
    for (int round = 0; round < rounds; ++round) {
        window_load_benchBench bench;
        const bool windowFirst = round % 2 == 0;
        if (windowFirst)
            windows << bench.window(profile, url);
        bare << bareView(profile, page);
        if (!windowFirst)
            windows << bench.window(profile, url);
        std::printf("round %2d  window %7.1f ms  bare view %7.1f ms\n", round + 1, windows.last(),
                    bare.last());
    }
    if (std::any_of(windows.cbegin(), windows.cend(), [](double ms) { return ms < 0; }) ||
        std::any_of(bare.cbegin(), bare.cend(), [](double ms) { return ms < 0; })) {
        std::fprintf(stderr, "a page did not load\n");
        return 1;
    }
    const double windowMedian = window_load_benchMedian(windows);
    const double bareMedian = window_load_benchMedian(bare);
    std::printf("median of %d: window %.1f ms, bare view %.1f ms, ratio %.2f\n", rounds, windowMedian,
                bareMedian, windowMedian / bareMedian);
    delete profile;
    return 0;
}
