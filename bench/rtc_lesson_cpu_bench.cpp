// The processor time of a 1 + 6 lesson through a Janus server on this
// machine: seven engines in one program, each publishing 640x480 at 15 fps
// and Opus, each receiving the other six; beside it, the same encodings and
// decodings run by bare gst-launch-1.0 pipelines (no network, no server), in
// the same run. The lesson is held twice: with views that only keep the
// pictures, and with tiles on the screen (offscreen here) that paint them.
// Prints each in cores (CPU seconds per second of the window as it ran, the
// program's event loop running meanwhile) and its ratio to the bare
// pipelines; the bare pipelines run a second time scaling each decoded
// picture to a tile in RGB, which is what the painting tiles ask for.
//
// Runs itself in a network namespace of its own.
#include "BenchSupport.h"
#include "JanusServer.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "platform/settings/ZQSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kUsers = 7;
constexpr int kMeasureMs = 15000;

// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A view that is handed each picture and keeps it, as a tile that is not on
// the screen does: nothing turns the picture into colours.
class KeptView : public QObject, public ZQRtcVideoRenderTarget {
public:
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode) override {
        if (frame.isNull())
            return;
        ++frames;
        last = frame;
    }
    int frames = 0;
    ZQRtcVideoFrame last;
};

// A tile on the screen: the engine's own video widget, counting the
// pictures it painted.
class PaintedTile : public ZQRtcVideoWidget {
public:
    using ZQRtcVideoWidget::ZQRtcVideoWidget;
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) override {
        ZQRtcVideoWidget::renderVideoFrame(frame, mode);
        fresh = !frame.isNull();
    }
    int frames = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ZQRtcVideoWidget::paintEvent(event);
        if (std::exchange(fresh, false))
            ++frames;
    }

private:
    bool fresh = false;
};

constexpr QSize kTile(160, 120);

struct Seat {
    Seat(const std::shared_ptr<ZQRtcLocalHub>& hub, quint64 uid, bool paint)
        : uid(uid)
        , engine(hub) {
        engine.enableVideo(true);
        engine.setVideoEncoding({QSize(640, 480), 15, 800});
        if (paint) {
            window = std::make_unique<QWidget>();
            window->resize(kTile.width() * (kUsers - 1), kTile.height());
        }
    }
    QObject* addView() {
        if (!window) {
            kept.push_back(std::make_unique<KeptView>());
            return kept.back().get();
        }
        auto* tile = new PaintedTile(window.get());
        tile->setGeometry(int(painted.size()) * kTile.width(), 0, kTile.width(), kTile.height());
        painted.push_back(tile);
        return tile;
    }
    int frames(int* fewest) const {
        int sum = 0;
        for (const auto& view : kept) {
            sum += view->frames;
            *fewest = qMin(*fewest, view->frames);
        }
        for (const PaintedTile* tile : painted) {
            sum += tile->frames;
            *fewest = qMin(*fewest, tile->frames);
        }
        return sum;
    }

    quint64 uid;
    ZQRtcLocalEngine engine;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<KeptView>> kept;
    std::vector<PaintedTile*> painted;
};

// Holds the lesson and measures the program's processor time; null when the
// seven never all saw each other.
std::optional<double> holdLesson(bool paint, double* picturesPerSecond) {
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    std::vector<std::unique_ptr<Seat>> seats;
    for (int i = 0; i < kUsers; ++i) {
        auto seat = std::make_unique<Seat>(hub, quint64(i + 1), paint);
        for (int other = 0; other < kUsers; ++other) {
            if (other != i)
                seat->engine.setRemoteView(quint64(other + 1), ZQRtcVideoRenderRef(seat->addView()),
                                           ZQRtcVideoRenderTarget::Fit);
        }
        if (seat->window)
            seat->window->show();
        seat->engine.join(channel, seat->uid);
        seats.push_back(std::move(seat));
    }
    const auto shown = [&](int* fewest) {
        int sum = 0;
        for (const auto& seat : seats)
            sum += seat->frames(fewest);
        return sum;
    };
    const bool everyoneSeesEveryone = BenchSupport::runUntil(
        [&] {
            int fewest = INT_MAX;
            shown(&fewest);
            return fewest >= 30;
        },
        60000);
    std::optional<double> cores;
    if (everyoneSeesEveryone) {
        int fewest = INT_MAX;
        const int framesBefore = shown(&fewest);
        const double before = cpuSeconds(QCoreApplication::applicationPid());
        QElapsedTimer window;
        window.start();
        BenchSupport::runUntil([] { return false; }, kMeasureMs);
        // The window as it ran: a loaded machine's timer fires late.
        const double seconds = window.nsecsElapsed() / 1e9;
        cores = (cpuSeconds(QCoreApplication::applicationPid()) - before) / seconds;
        *picturesPerSecond = (shown(&fewest) - framesBefore) / seconds;
    }
    for (auto& seat : seats)
        seat->engine.leave();
    return cores;
}

// What the bare pipelines do for one user: encode its picture and sound
// once, and decode six of each; with `tiles`, each decoded picture is also
// scaled to a tile and turned into RGB, the work of a view that paints it.
QString barePipeline(bool tiles) {
    QString description = QStringLiteral(
        "videotestsrc is-live=true ! video/x-raw,width=640,height=480,framerate=15/1 "
        "! vp8enc deadline=1 cpu-used=8 threads=1 end-usage=cbr target-bitrate=800000 ! tee name=v "
        "audiotestsrc is-live=true ! audio/x-raw,rate=48000,channels=1 ! opusenc bitrate=32000 "
        "! tee name=a ");
    const QString toTile =
        tiles ? QStringLiteral("! videoscale ! videoconvert ! video/x-raw,format=BGRx,width=%1,"
                               "height=%2 ")
                    .arg(kTile.width())
                    .arg(kTile.height())
              : QStringLiteral("! videoconvert ");
    for (int i = 0; i < kUsers - 1; ++i)
        description +=
            QStringLiteral("v. ! queue ! vp8dec %1! fakesink a. ! queue ! opusdec ! fakesink ").arg(toTile);
    return description;
}

// Runs the bare pipelines of the seven users and measures them.
double bareCores(bool tiles) {
    std::vector<std::unique_ptr<QProcess>> bare;
    for (int i = 0; i < kUsers; ++i) {
        bare.push_back(std::make_unique<QProcess>());
        bare.back()->start("sh", {"-c", "exec gst-launch-1.0 -q " + barePipeline(tiles)});
    }
    BenchSupport::runUntil([] { return false; }, 3000);
    double before = 0;
    for (const auto& p : bare)
        before += cpuSeconds(p->processId());
    QElapsedTimer window;
    window.start();
    BenchSupport::runUntil([] { return false; }, kMeasureMs);
    const double seconds = window.nsecsElapsed() / 1e9;
    double after = 0;
    for (const auto& p : bare)
        after += cpuSeconds(p->processId());
    for (auto& p : bare) {
        p->kill();
        p->waitForFinished();
    }
    return (after - before) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = TestNetworkNamespace::runProgramInside(argc, argv))
        return *code;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;tandeo.*.warning=false;qt.*=false");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
    JanusServer janus;
    const QString problem = janus.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::optional<double> keptCores;
    std::optional<double> paintedCores;
    {
        TestSupport::ScopedSettings media({{ZQSettings::MediaServer, janus.url()}});
        double kept = 0;
        double painted = 0;
        keptCores = holdLesson(false, &kept);
        if (!keptCores) {
            std::fprintf(stderr, "the seven engines did not all see each other\n");
            return 1;
        }
        // The engine's capture timer counts whole milliseconds: 15 fps is a
        // picture every 66 ms.
        std::printf("program, views that keep the pictures: %.2f cores, %.1f pictures/s handed to views "
                    "(42 streams of a picture every %d ms would be %.1f)\n",
                    *keptCores, kept, 1000 / 15, kUsers * (kUsers - 1) * 1000.0 / (1000 / 15));
        paintedCores = holdLesson(true, &painted);
        if (!paintedCores) {
            std::fprintf(stderr, "the seven engines did not all see each other on painted tiles\n");
            return 1;
        }
        std::printf("program, tiles of %dx%d that paint them: %.2f cores, %.1f pictures/s painted\n",
                    kTile.width(), kTile.height(), *paintedCores, painted);
    }
    const double bare = bareCores(false);
    const double bareTiles = bareCores(true);
    const auto ratio = [](double program, double bare) { return bare > 0 ? program / bare : 0.0; };
    std::printf(
        "bare gst-launch-1.0: %.2f cores; with each decoded picture scaled to a tile in RGB: %.2f cores\n"
        "ratio, views that keep the pictures: %.2f\n"
        "ratio, tiles that paint them: %.2f (to the bare pipelines that make tiles: %.2f)\n",
        bare, bareTiles, ratio(*keptCores, bare), ratio(*paintedCores, bare),
        ratio(*paintedCores, bareTiles));
    return 0;
}
