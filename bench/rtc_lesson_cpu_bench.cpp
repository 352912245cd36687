// The processor time of a 1 + 6 lesson through a Janus server on this
// machine: seven engines in one program, each publishing 640x480 at 15 fps
// and Opus, each receiving the other six; beside it, the same encodings and
// decodings run by bare gst-launch-1.0 pipelines (no network, no server), in
// the same run. Prints both in cores (CPU seconds per second) and their ratio.
//
// Runs itself in a network namespace of its own.
#include "JanusServer.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/settings/ZQSettings.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <cstdio>
#include <memory>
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

struct Seat {
    explicit Seat(quint64 uid)
        : uid(uid) {
        engine.enableVideo(true);
        engine.setVideoEncoding({QSize(640, 480), 15, 800});
    }
    quint64 uid;
    ZQRtcLocalEngine engine;
    std::vector<std::unique_ptr<FakeRenderView>> views;
};

// What the bare pipelines do for one user: encode its picture and sound
// once, and decode six of each.
QString barePipeline() {
    QString description = QStringLiteral(
        "videotestsrc is-live=true ! video/x-raw,width=640,height=480,framerate=15/1 "
        "! vp8enc deadline=1 cpu-used=8 threads=2 end-usage=cbr target-bitrate=800000 ! tee name=v "
        "audiotestsrc is-live=true ! audio/x-raw,rate=48000,channels=1 ! opusenc bitrate=32000 "
        "! tee name=a ");
    for (int i = 0; i < kUsers - 1; ++i)
        description += QStringLiteral("v. ! queue ! vp8dec ! videoconvert ! fakesink "
                                      "a. ! queue ! opusdec ! fakesink ");
    return description;
}

} // namespace

int main(int argc, char** argv) {
    if (!TestNetworkNamespace::inside()) {
        QCoreApplication app(argc, argv);
        QString output;
        const int code = TestNetworkNamespace::runInside(QStringLiteral("bench"), &output);
        std::fputs(qPrintable(output), stdout);
        if (code < 0)
            std::fprintf(stderr, "no network namespace can be made here\n");
        return code == 0 ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;tandeo.*.warning=false;qt.*=false");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
    JanusServer janus;
    const QString problem = janus.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    double programCores = 0;
    {
        TestSupport::ScopedSettings media({{ZQSettings::MediaServer, janus.url()}});
        const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);
        std::vector<std::unique_ptr<Seat>> seats;
        for (int i = 0; i < kUsers; ++i) {
            auto seat = std::make_unique<Seat>(quint64(i + 1));
            for (int other = 0; other < kUsers; ++other) {
                if (other == i)
                    continue;
                seat->views.push_back(std::make_unique<FakeRenderView>());
                seat->engine.setRemoteView(quint64(other + 1), ZQRtcVideoRenderRef(seat->views.back().get()),
                                           ZQRtcVideoRenderTarget::Fit);
            }
            seat->engine.join(channel, seat->uid);
            seats.push_back(std::move(seat));
        }
        const auto everyoneSeesEveryone = [&] {
            for (const auto& seat : seats) {
                for (const auto& view : seat->views) {
                    if (view->frames < 30)
                        return false;
                }
            }
            return true;
        };
        if (!TestSupport::waitFor(everyoneSeesEveryone, 60000)) {
            std::fprintf(stderr, "the seven engines did not all see each other\n");
            return 1;
        }
        int framesBefore = 0;
        for (const auto& seat : seats)
            for (const auto& view : seat->views)
                framesBefore += view->frames;
        const double before = cpuSeconds(QCoreApplication::applicationPid());
        TestSupport::waitFor([] { return false; }, kMeasureMs);
        programCores = (cpuSeconds(QCoreApplication::applicationPid()) - before) / (kMeasureMs / 1000.0);
        int framesAfter = 0;
        for (const auto& seat : seats)
            for (const auto& view : seat->views)
                framesAfter += view->frames;
        std::printf("program: %.2f cores, %.1f pictures/s shown in all (42 streams at 15 fps would be 630)\n",
                    programCores, (framesAfter - framesBefore) / (kMeasureMs / 1000.0));
        for (auto& seat : seats)
            seat->engine.leave();
    }
    std::vector<std::unique_ptr<QProcess>> bare;
    for (int i = 0; i < kUsers; ++i) {
        bare.push_back(std::make_unique<QProcess>());
        bare.back()->start("sh", {"-c", "exec gst-launch-1.0 -q " + barePipeline()});
    }
    TestSupport::waitFor([] { return false; }, 3000);
    double before = 0;
    for (const auto& p : bare)
        before += cpuSeconds(p->processId());
    TestSupport::waitFor([] { return false; }, kMeasureMs);
    double after = 0;
    for (const auto& p : bare)
        after += cpuSeconds(p->processId());
    const double bareCores = (after - before) / (kMeasureMs / 1000.0);
    for (auto& p : bare) {
        p->kill();
        p->waitForFinished();
    }
    std::printf("bare gst-launch-1.0: %.2f cores\nratio: %.2f\n", bareCores,
                bareCores > 0 ? programCores / bareCores : 0.0);
    return 0;
}
