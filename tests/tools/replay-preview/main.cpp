// A developer's look at the replay screen, which the program itself never
// opens: three made-up recordings (a teacher and two students: testsrc2's
// clock and a tone, made by ffmpeg) served with byte ranges by a private
// nginx beside a small replay page, and the program against the local
// platform presenting that page with showReplay, as a caller of it would.
//
//   tandeo-replay-preview [--home <folder>] [--seconds <length of the clips>]
//
// Without --home the program runs in a fresh home folder of its own, removed
// at the end. Prints "replay shown" once the screen is presented.
#include "../../replay/ReplayMedia.h"
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "ProbeApi.h"
#include "SignalApi.h"
#include "TandeoMac.h"
#include "TestSupport.h"
#include "ZQAppStyle.h"
#include "ZQBuildDefaults.h"
#include "ZQQuitSignals.h"
#include "web/desktop/ZQMMacWebViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tandeo-replay-preview [--home <folder>] [--seconds <clip length>]\n");
    return EXIT_FAILURE;
}

bool copyPage(const QString& name, const QString& folder) {
    return QFile::copy(QStringLiteral(TANDEO_PLATFORM_PAGES_DIR "/") + name,
                       folder + QLatin1Char('/') + name);
}

} // namespace

int main(int argc, char** argv) {
    // HOME is set before Qt looks at it.
    QString home;
    int seconds = 120;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--home") && i + 1 < argc)
            home = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (!std::strncmp(argv[i], "--", 2))
            return usage();
    }
    if (seconds < 1)
        return usage();
    std::unique_ptr<QTemporaryDir> freshHome;
    if (home.isEmpty()) {
        freshHome =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tandeo-replay-home-XXXXXX"));
        if (!freshHome->isValid())
            return EXIT_FAILURE;
        home = freshHome->path();
    }
    qputenv("HOME", home.toLocal8Bit());

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZQ_SHORT_VERSION));
    QApplication app(argc, argv);
    QApplication::setStyle(new ZQAppStyle);
    // Ctrl-C ends the run through the teardown: nginx stops, the fresh home goes.
    ZQQuitSignals quitSignals;
    QObject::connect(&quitSignals, &ZQQuitSignals::quitRequested, &app,
                     [](int) { QCoreApplication::exit(EXIT_SUCCESS); });

    LocalPlatform platform;
    if (!platform.start()) {
        std::fprintf(stderr, "the local platform cannot listen\n");
        return EXIT_FAILURE;
    }
    PlatformApi api(platform);
    ProbeApi probes(platform);
    SignalApi signalNode(platform);
    TestSupport::SettingsFile settings(platform.settingsOverrides(QStringLiteral("login.html")));

    std::fprintf(stderr, "making %d s recordings with ffmpeg...\n", seconds);
    ReplayTest::RecordedLesson lesson;
    QString errors;
    if (!copyPage(QStringLiteral("replay.html"), lesson.folder.path()) ||
        !copyPage(QStringLiteral("wvjb-setup.js"), lesson.folder.path()) ||
        !lesson.start({"teacher.mp4", "student-a.mp4", "student-b.mp4"}, seconds, &errors)) {
        std::fprintf(stderr, "cannot serve the recordings: %s\n", qPrintable(errors));
        return EXIT_FAILURE;
    }

    TandeoMac program;
    program.start();
    const QUrl page = lesson.server.url(QStringLiteral("/replay.html"));
    bool shown = false;
    auto showReplay = [&] {
        auto* container = program.window.findChild<ZQMMacWebViewController*>();
        if (shown || !container)
            return;
        shown = true;
        container->showReplay(page);
        std::printf("home %s\nreplay page %s\nreplay shown\n", qPrintable(home), qPrintable(page.toString()));
        std::fflush(stdout);
    };
    // Over the program's first page, once it is there.
    if (auto* view = program.window.findChild<QWebEngineView*>())
        QObject::connect(view, &QWebEngineView::loadFinished, &program.window, showReplay);
    QTimer::singleShot(5000, &program.window, showReplay);
    return app.exec();
}
