// How long sound and pictures take from one engine to another, through the
// in-process channel and through a Janus server on this machine: mouth to ear
// (a tone burst played into the sender's microphone, found again in what the
// receiver's speaker played) and glass to glass (the frame counter of the
// test pattern, from the sender's own preview to the receiver's view).
//
// Runs itself in a network namespace of its own, with a PulseAudio server of
// its own; prints medians and 99th percentiles in milliseconds.
#include "JanusServer.h"
#include "PrivatePulseAudio.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "platform/settings/ZQSettings.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kRate = 48000;
constexpr int kBursts = 20;
constexpr int kBurstMs = 150;
constexpr int kPeriodMs = 700;

QElapsedTimer& benchClock() {
    static QElapsedTimer timer;
    return timer;
}

double rtc_latency_benchPercentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const int index = qBound(0, int(std::ceil(p / 100.0 * values.size())) - 1, int(values.size()) - 1);
    return values.at(index);
}

// A view that notes when each frame of the pattern reached it.
class TimedView : public QObject, public ZQRtcVideoRenderTarget {
public:
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode) override {
        if (frame.isNull())
            return;
        const qint64 index = TestPatternReader::frameIndexOf(frame.toImage());
        if (!seen.contains(index))
            seen.insert(index, benchClock().nsecsElapsed() / 1e6);
    }
    QHash<qint64, double> seen;
};

class Joins : public ZQRtcLocalEngine::Observer {
public:
    void onJoinedChannel(const QString&, quint64, int) override { joined = true; }
    void onRemoteJoined(quint64, int) override { others = true; }
    void onRemoteAudioStats(const ZQRtc::RemoteAudioStats& s) override {
        QMutexLocker locker(&mutex);
        delays.append(s.networkTransportDelayMs);
    }
    std::atomic<bool> joined{false};
    std::atomic<bool> others{false};
    QMutex mutex;
    QList<double> delays;
};

bool writeBursts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 samples = quint32(kRate * (kBursts * kPeriodMs + 500) / 1000);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i) {
        const int inPeriod = int(i % quint32(kRate * kPeriodMs / 1000));
        const bool on = inPeriod < kRate * kBurstMs / 1000;
        out << qint16(on ? 16000 * std::sin(2 * M_PI * 1000.0 * i / kRate) : 0);
    }
    return true;
}

// Sample positions where the 1 kHz bursts begin: the first loud window of a
// sound that follows at least 200 ms of quiet. A short drop inside a burst
// (a late frame at the speaker) is no quiet before the rest of it, and
// neither spoils the onset of the bursts after it.
QList<qsizetype> onsets(const QVector<qint16>& samples) {
    QList<qsizetype> found;
    const int window = kRate / 200; // 5 ms
    qsizetype quietRun = 0;         // what came before the recording is not known
    qsizetype quietBefore = 0;      // the quiet that ended where the sound now heard began
    bool counted = true;
    for (qsizetype at = 0; at + window <= samples.size(); at += window) {
        const double level = ToneAnalysis::amplitude(samples.mid(at, window), 1000);
        if (level < 300) {
            quietRun += window;
            continue;
        }
        if (quietRun > 0) {
            quietBefore = quietRun;
            quietRun = 0;
            counted = false;
        }
        if (!counted && level > 1500) {
            counted = true;
            if (quietBefore >= kRate / 5)
                found.append(at);
        }
    }
    return found;
}

// How many times a sound stops for less than 100 ms and goes on: gaps in
// what the speaker played.
int gaps(const QVector<qint16>& samples) {
    const int window = kRate / 200;
    int count = 0;
    qsizetype quietRun = kRate;
    for (qsizetype at = 0; at + window <= samples.size(); at += window) {
        if (ToneAnalysis::amplitude(samples.mid(at, window), 1000) < 300) {
            quietRun += window;
            continue;
        }
        if (quietRun > 0 && quietRun < kRate / 10)
            ++count;
        quietRun = 0;
    }
    return count;
}

struct rtc_latency_benchFigures {
    QList<double> mouthToEar;
    QList<double> glassToGlass;
    QList<double> channelDelay;
    int bursts = 0;
    int gapsAtTheEar = 0;
};

rtc_latency_benchFigures measure(const QString& server, PrivatePulseAudio& pulse, const QString& bursts) {
    rtc_latency_benchFigures figures;
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, server}});
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);
    Joins senderJoins;
    Joins receiverJoins;
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    ZQRtcLocalEngine sender(hub);
    ZQRtcLocalEngine receiver(hub);
    sender.setObserver(&senderJoins);
    receiver.setObserver(&receiverJoins);
    TimedView preview;
    TimedView remote;
    for (ZQRtcLocalEngine* engine : {&sender, &receiver}) {
        engine->enableVideo(true);
        engine->setVideoEncoding({QSize(640, 480), 15, 800});
    }
    sender.setDevice(ZQRtc::DeviceKind::Microphone, "mouthMicrophone");
    sender.setDevice(ZQRtc::DeviceKind::Speaker, "senderSpeaker");
    receiver.setDevice(ZQRtc::DeviceKind::Microphone, "quietMicrophone");
    receiver.setDevice(ZQRtc::DeviceKind::Speaker, "ear");
    sender.setLocalView(ZQRtcVideoRenderRef(&preview), ZQRtcVideoRenderTarget::Fit, false);
    sender.startPreview();
    receiver.setRemoteView(1, ZQRtcVideoRenderRef(&remote), ZQRtcVideoRenderTarget::Fit);
    sender.join(channel, 1);
    receiver.join(channel, 2);
    if (!TestSupport::waitFor([&] { return receiverJoins.others && remote.seen.size() > 30; }, 30000)) {
        std::fprintf(stderr, "the engines did not meet through %s\n", qPrintable(server));
        sender.setObserver(nullptr);
        receiver.setObserver(nullptr);
        return figures;
    }
    const auto mouth = pulse.record("mouth.monitor");
    const auto ear = pulse.record("ear.monitor");
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + pulse.socket());
    player.setProcessEnvironment(environment);
    player.start("paplay", {"--device=mouth", bursts});
    QVector<qint16> heardAtMouth;
    QVector<qint16> heardAtEar;
    TestSupport::waitFor(
        [&] {
            heardAtMouth += mouth->take();
            heardAtEar += ear->take();
            return player.state() == QProcess::NotRunning;
        },
        kBursts * kPeriodMs + 10000);
    TestSupport::waitFor([] { return false; }, 1000);
    heardAtMouth += mouth->take();
    heardAtEar += ear->take();
    // The two recordings started together; each burst is found at the ear
    // after it was played at the mouth.
    const QList<qsizetype> played = onsets(heardAtMouth);
    const QList<qsizetype> arrived = onsets(heardAtEar);
    figures.bursts = int(played.size());
    figures.gapsAtTheEar = gaps(heardAtEar);
    // Within one period: a burst that is not found is not the next one late.
    for (const qsizetype at : played) {
        const auto next = std::find_if(arrived.cbegin(), arrived.cend(), [&](qsizetype a) {
            return a >= at && a - at < qsizetype(kRate) * kPeriodMs / 1000;
        });
        if (next != arrived.cend())
            figures.mouthToEar.append((*next - at) * 1000.0 / kRate);
    }
    for (auto it = remote.seen.cbegin(); it != remote.seen.cend(); ++it) {
        if (preview.seen.contains(it.key()))
            figures.glassToGlass.append(it.value() - preview.seen.value(it.key()));
    }
    {
        QMutexLocker locker(&receiverJoins.mutex);
        figures.channelDelay = receiverJoins.delays;
    }
    sender.leave();
    receiver.leave();
    sender.setObserver(nullptr);
    receiver.setObserver(nullptr);
    return figures;
}

void printRow(const char* name, const QList<double>& values) {
    if (values.isEmpty()) {
        std::printf("| %-32s |      — |      — |     0 |\n", name);
        return;
    }
    std::printf("| %-32s | %6.1f | %6.1f | %5lld |\n", name, rtc_latency_benchPercentile(values, 50),
                rtc_latency_benchPercentile(values, 99), qlonglong(values.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = TestNetworkNamespace::runProgramInside(argc, argv))
        return *code;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;tandeo.*.warning=false");
    QStandardPaths::setTestModeEnabled(true);
    // Before Qt first asks for the machine's sound devices.
    PrivatePulseAudio pulse({
        "module-null-sink sink_name=mouth rate=48000 channels=1",
        "module-remap-source source_name=mouthMicrophone master=mouth.monitor channels=1",
        "module-null-sink sink_name=quiet rate=48000 channels=1",
        "module-remap-source source_name=quietMicrophone master=quiet.monitor channels=1",
        "module-null-sink sink_name=senderSpeaker rate=48000 channels=1",
        "module-null-sink sink_name=ear rate=48000 channels=1",
    });
    QGuiApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
    benchClock().start();
    if (!pulse.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(pulse.problem()));
        return 1;
    }
    QTemporaryDir dir;
    const QString bursts = dir.filePath("bursts.wav");
    if (!writeBursts(bursts))
        return 1;
    JanusServer janus;
    const QString problem = janus.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    const rtc_latency_benchFigures inProcess = measure(QString(), pulse, bursts);
    const rtc_latency_benchFigures throughJanus = measure(janus.url(), pulse, bursts);
    std::printf("\n640x480 at 15 fps, Opus/VP8 through Janus; milliseconds\n");
    std::printf("| path                             | median |    p99 | count |\n"
                "|----------------------------------|--------|--------|-------|\n");
    printRow("mouth to ear, in-process", inProcess.mouthToEar);
    printRow("mouth to ear, Janus", throughJanus.mouthToEar);
    printRow("glass to glass, in-process", inProcess.glassToGlass);
    printRow("glass to glass, Janus", throughJanus.glassToGlass);
    printRow("in-process channel's own delay", inProcess.channelDelay);
    std::printf(
        "\nbursts played: in-process %d, Janus %d; gaps in the sound at the ear: in-process %d, Janus %d\n",
        inProcess.bursts, throughJanus.bursts, inProcess.gapsAtTheEar, throughJanus.gapsAtTheEar);
    std::fflush(stdout);
    return 0;
}
