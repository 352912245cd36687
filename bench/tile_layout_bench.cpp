// The tiles of a 1 + 6 classroom on the teacher's machine, made by the real
// tile factory over a recording media session:
//
//  1. A layout of every tile to the next painted frame: all tiles laid out at
//     their slots again (the column's slot size alternating, so that every
//     round moves every view), and the all-on-stage grid and back. Median
//     and 99th percentile in milliseconds.
//  2. How fast a tile's render view shows pictures of the local engine's
//     camera (its test pattern, mirrored as a preview is) under its overlays
//     (the command overlay showing, the strip, the meter), beside the same
//     render view on a bare QWidget, in turns within one run: each view is
//     handed its next picture as soon as it has painted the one before, so
//     that the figures are what each can paint, and their ratio the share of
//     its speed that the tile keeps.
//
//   tile_layout_bench [layout rounds, 300 by default] [seconds per video turn, 5 by default]
//
// It measures painting on a display: without one (no DISPLAY) it runs itself
// again on a virtual one through xvfb-run. QT_QPA_PLATFORM=offscreen measures
// painting without a screen instead.

#include "BenchSupport.h"
#include "ClassRoomTestSupport.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "TestSupport.h"
#include "classroom-window/tiles/ZQMVideoView.h"
#include "classroom-window/tiles/assembler/ZMKVideoUICenter.h"
#include "classroom-window/tiles/modes/ZQMBaseVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTileFactory.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/local/ZQRtcTestPattern.h"
#include "platform/settings/ZQSettings.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPaintEvent>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using BenchSupport::spinUntil;

double tile_layout_benchPercentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(std::ceil(p * double(values.size()))) - 1;
    return values[std::clamp<qsizetype>(at, 0, values.size() - 1)];
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    qint64 paints = 0;
};

// The teacher's window: the tile parent 1280 × 800 with the courseware, the
// slots down the right edge, the stage region over the courseware.
class Window : public RecordingClassroomWindow {
public:
    Window() {
        parent.resize(1280, 800);
        parent.setProperty("flipped", true);
        ppt = new QWidget(&parent);
        ppt->setGeometry(20, 60, 1000, 720);
        ppt->setStyleSheet(QStringLiteral("background: white"));
    }
    QWidget* viewParent() const override { return const_cast<QWidget*>(&parent); }
    QWidget* pptViewOfSuperView() const override { return ppt; }
    bool isClassBegan() const override { return true; }
    QRectF frameAtIndex(quint64 index) const override {
        return QRectF(1040, 60 + (slotHeight + 4) * double(index), slotWidth, slotHeight);
    }
    QRectF frameOfActiveRegion() const override { return QRectF(20, 60, 1000, 720); }

    QWidget parent;
    QWidget* ppt;
    double slotWidth = 150;
    double slotHeight = 112.5;
};

struct tile_layout_benchBench {
    tile_layout_benchBench() {
        env.login(9001, ZQUserManager::Teacher);
        room.classroom.setClassroomId(QStringLiteral("bench-room"));
        room.classroom.setGlobalScreenRadio(1.0);
        room.classroom.setLocalLasMics(true);
    }

    ZQMVideoModeServices services() {
        return {env.user,          room.classroom, env.notifications, env.userDefaults, env.qos,
                room.displaySleep, timers};
    }

    static ZQRoomUser user(quint64 uid, quint64 role, const QString& name) {
        ZQRoomUser made;
        made.userid = uid;
        made.role = role;
        made.username = name;
        made.penIndex = qint64(uid % 7);
        return made;
    }

    void makeTiles() {
        ZQMTileFactory factory(services());
        tiles << factory.modeWithUser(user(9001, 1, QStringLiteral("Tom")), kit, &window, 0, false);
        for (quint64 i = 1; i <= 6; ++i)
            tiles << factory.modeWithUser(user(4000 + i, 2, QStringLiteral("Student %1").arg(i)), kit,
                                          &window, qint64(i), false);
        for (const ZQMVideoModePtr& tile : tiles) {
            tile->enterLiveRoom();
            tile->onJoined();
            ZQJSBridgeOnlineUser online;
            online.uid = dynamic_cast<ZQMBaseVideoMode&>(*tile).user()->userid;
            online.online = true;
            tile->updateOnlineStatus(online);
        }
    }

    // Milliseconds from the call of `layout` to the end of the next frame
    // that paints the tiles.
    double toPaintedFrame(const std::function<void()>& layout) {
        // Whatever is pending goes first.
        spinUntil([] { return false; }, 2);
        counter.paints = 0;
        QElapsedTimer clock;
        clock.start();
        layout();
        spinUntil([&] { return counter.paints > 0; }, 2000);
        // The rest of the frame is painted in the same pass.
        QCoreApplication::processEvents();
        return clock.nsecsElapsed() / 1e6;
    }

    void watchPaints(QWidget* root) {
        for (QWidget* widget : root->findChildren<QWidget*>())
            widget->installEventFilter(&counter);
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    ManualTimerSource timers;
    std::shared_ptr<RecordingNativeLiveKit> kit =
        std::make_shared<RecordingNativeLiveKit>(9001, 1, room.qosServices(), env.notifications);
    Window window;
    QList<ZQMVideoModePtr> tiles;
    PaintCounter counter;
};

// Pictures painted per second when the view is handed the next picture as
// soon as it has painted one.
double paintRate(ZQRtcVideoWidget* view, const QList<ZQRtcVideoFrame>& pictures, int seconds) {
    if (!view->isVisible())
        return 0;
    PaintCounter paints;
    view->installEventFilter(&paints);
    qsizetype next = 0;
    const auto showNext = [&] {
        const qint64 before = paints.paints;
        view->renderVideoFrame(pictures[next++ % pictures.size()], ZQRtcVideoRenderTarget::Hidden);
        // The view's paint, with whatever lies over it, is one pass of the loop.
        while (paints.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    for (int i = 0; i < 10; ++i)
        showNext();
    const qint64 first = paints.paints;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000)
        showNext();
    const double rate = double(paints.paints - first) / (clock.nsecsElapsed() / 1e9);
    view->removeEventFilter(&paints);
    return rate;
}

// Without a display, runs the program again on a virtual one; returns only
// where there is a display or another platform was asked for.
void onADisplay(char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || (!platform.isEmpty() && platform != "xcb"))
        return;
    const QByteArray self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toLocal8Bit();
    std::vector<QByteArray> words{"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", self};
    for (char** arg = argv + 1; *arg; ++arg)
        words.emplace_back(*arg);
    std::vector<char*> args;
    for (QByteArray& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "no display, and xvfb-run does not start: %s\n", std::strerror(errno));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    onADisplay(argv);
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    QApplication app(argc, argv);
    ZQSettings buildSettings;
    ZQSharedObject<ZQSettings>::Installation installed(buildSettings);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    tile_layout_benchBench bench;
    bench.makeTiles();
    bench.window.parent.show();
    spinUntil([] { return false; }, 500);
    bench.watchPaints(&bench.window.parent);

    // 1. Layouts to the next painted frame.
    QList<double> slotRounds;
    QList<double> stage;
    QList<double> back;
    for (int i = 0; i < rounds; ++i) {
        bench.window.slotWidth = i % 2 ? 150 : 144;
        bench.window.slotHeight = bench.window.slotWidth * 0.75;
        slotRounds << bench.toPaintedFrame([&] {
            for (const ZQMVideoModePtr& tile : bench.tiles)
                tile->retrieveFrame();
        });
        stage << bench.toPaintedFrame([&] {
            // Three columns, two rows of students over the courseware, 4:3.
            const QRectF region = bench.window.frameOfActiveRegion();
            const double w = region.width() / 3;
            const double h = w * 0.75;
            for (qsizetype k = 1; k < bench.tiles.size(); ++k) {
                const qsizetype cell = k - 1;
                bench.tiles[k]->setVideoFrameBySignal(
                    QRectF(region.x() + w * double(cell % 3), region.y() + h * double(cell / 3), w, h));
            }
        });
        back << bench.toPaintedFrame([&] {
            for (qsizetype k = 1; k < bench.tiles.size(); ++k)
                bench.tiles[k]->resetVideoFrameBySignal();
        });
    }
    std::printf("layout of 1 + 6 tiles at their slots to the next painted frame: median %.2f ms, p99 %.2f ms "
                "(%d rounds)\n",
                tile_layout_benchPercentile(slotRounds, 0.5), tile_layout_benchPercentile(slotRounds, 0.99),
                rounds);
    std::printf("students to the all-on-stage grid to the next painted frame: median %.2f ms, p99 %.2f ms\n",
                tile_layout_benchPercentile(stage, 0.5), tile_layout_benchPercentile(stage, 0.99));
    std::printf("students back to their slots to the next painted frame: median %.2f ms, p99 %.2f ms\n",
                tile_layout_benchPercentile(back, 0.5), tile_layout_benchPercentile(back, 0.99));

    // 2. The local engine's pictures into a tile and into a bare widget.
    auto* tile = dynamic_cast<ZQMBaseVideoMode*>(bench.tiles[1].get());
    auto* tileView = qobject_cast<ZQRtcVideoWidget*>(tile->uiCenter().viewVideo()->videoRenderView());
    if (!tileView) {
        std::fprintf(stderr, "the tile has no render view of the local engine\n");
        return 1;
    }
    // The student's tile in the teacher's column, its command overlay over it.
    bench.window.slotWidth = 300;
    bench.window.slotHeight = 225;
    tile->retrieveFrame();
    tile->uiCenter().cursorMoveInVideoView();
    // Beside the teacher's window, not over it.
    QWidget bare;
    bare.setGeometry(1400, 0, 300, 225);
    auto* bareView = new ZQRtcVideoWidget(&bare);
    bareView->setGeometry(0, 0, 300, 225);
    bare.show();

    // What the local engine's camera hands a preview: its test pattern, mirrored.
    QList<ZQRtcVideoFrame> pictures;
    for (int i = 0; i < 30; ++i)
        pictures << ZQRtcTestPattern::planes(QSize(640, 480), 4001, i, 30).mirrored();
    spinUntil([] { return false; }, 500);
    double inTile = 0;
    double inBare = 0;
    const int turns = 4;
    for (int turn = 0; turn < turns; ++turn) {
        if (turn % 2) {
            inBare += paintRate(bareView, pictures, seconds);
            inTile += paintRate(tileView, pictures, seconds);
        } else {
            inTile += paintRate(tileView, pictures, seconds);
            inBare += paintRate(bareView, pictures, seconds);
        }
    }
    inTile /= turns;
    inBare /= turns;
    std::printf(
        "640x480 camera pictures painted per second at 300x225, each handed over as the one before is "
        "painted (%s): %.1f in a tile under its overlays, %.1f in a bare QWidget, ratio %.3f; a 30 fps "
        "camera takes %.0f %% of the tile's painting speed\n",
        qPrintable(QGuiApplication::platformName()), inTile, inBare, inBare > 0 ? inTile / inBare : 0.0,
        inTile > 0 ? 3000.0 / inTile : 0.0);
    return 0;
}
