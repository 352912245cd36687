// How long sound and pictures take from one engine to another, through the
// in-process channel and through a Janus server on this machine, and what the
// in-process channel adds to the way of the sound:
//
//  - Mouth to ear: tone bursts played into the sender's microphone, found
//    again in what the receiver's speaker played. The microphone listens to
//    the left channel of one stereo null sink and the receiver's speaker plays
//    into its right channel, so one recording of that sink holds both sides,
//    lined up to the sample. A burst starts, on either side, where its level
//    (the mean of the rectified sound over one period of the tone) first
//    reaches half the level it then holds.
//  - The direct loop: the same microphone played straight into the same
//    speaker, with the engine's devices, voice processing and 20 ms audio
//    clock, and no channel between. Mouth to ear through the in-process
//    channel less mouth to ear through the direct loop is what the channel
//    adds.
//  - Glass to glass: each picture of the sender's test pattern from when the
//    engine took it (the time the picture carries to the sender's own
//    preview, where its frame counter is read) to the end of the paint that
//    first shows it in the receiver's view (the counter read back there).
//
// The main thread runs its event loop as the program's does, never sleeping
// while an event waits. Runs itself in a network namespace of its own, with a
// PulseAudio server of its own; prints medians and 99th percentiles in
// milliseconds.
//
//   rtc_latency_bench [rounds, 12 by default]
//
// Each round holds a direct loop, an in-process lesson and a lesson through
// Janus, each with fresh engines and devices, six bursts each. Within one of
// them the sound's delay hardly changes from burst to burst, but it differs
// from one to the next by tens of milliseconds: what the microphone's and the
// speaker's buffers hold, and the phases of the devices' 10 ms blocks and of
// the engines' 20 ms audio clocks, are new each time. The channel's share is
// therefore told over many rounds, and each round's difference is printed
// too.
#include "BenchSupport.h"
#include "JanusServer.h"
#include "PrivatePulseAudio.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/local/ZQRtcLocalDevices.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using BenchSupport::runUntil;

constexpr int kRate = 48000;
constexpr int kBursts = 6;
constexpr int kBurstMs = 150;
constexpr int kPeriodMs = 700;
constexpr QSize kPicture(640, 480);

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const int index = qBound(0, int(std::ceil(p / 100.0 * values.size())) - 1, int(values.size()) - 1);
    return values.at(index);
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The sender's own preview: when each picture of the pattern was taken, by
// its frame counter.
class TakenTimes : public QObject, public ZQRtcVideoRenderTarget {
public:
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode) override {
        if (!frame.isNull() && frame.capturedAt())
            takenAt.insert(TestPatternReader::frameIndexOf(frame), *frame.capturedAt());
    }
    QHash<qint64, Clock::time_point> takenAt;
};

// The receiver's view, on the screen: when each picture was first painted.
class PaintedTimes : public ZQRtcVideoWidget {
public:
    PaintedTimes() { resize(kPicture); }
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) override {
        ZQRtcVideoWidget::renderVideoFrame(frame, mode);
        fresh = !frame.isNull();
        received += fresh ? 1 : 0;
    }
    QHash<qint64, Clock::time_point> paintedAt;
    int received = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ZQRtcVideoWidget::paintEvent(event);
        if (!std::exchange(fresh, false))
            return;
        const qint64 index = TestPatternReader::frameIndexOf(lastFrame());
        if (!paintedAt.contains(index))
            paintedAt.insert(index, Clock::now());
    }

private:
    bool fresh = false;
};

class Joins : public ZQRtcLocalEngine::Observer {
public:
    void onRemoteJoined(quint64, int) override { others = true; }
    std::atomic<bool> others{false};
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

// The probe sink's monitor as 48 kHz stereo: the mouth on the left, the ear
// on the right.
class MouthAndEar {
public:
    explicit MouthAndEar(const QString& socket) {
        m_process.start("parec", {"--server=unix:" + socket, "--device=probe.monitor", "--raw",
                                  "--rate=48000", "--channels=2", "--format=s16le", "--latency-msec=20"});
        m_process.waitForStarted();
    }
    ~MouthAndEar() {
        m_process.kill();
        m_process.waitForFinished();
    }
    void take() {
        m_pending += m_process.readAllStandardOutput();
        const qsizetype frames = m_pending.size() / 4;
        const auto* samples = reinterpret_cast<const qint16*>(m_pending.constData());
        for (qsizetype i = 0; i < frames; ++i) {
            mouth.append(samples[2 * i]);
            ear.append(samples[2 * i + 1]);
        }
        m_pending.remove(0, frames * 4);
    }
    QVector<qint16> mouth;
    QVector<qint16> ear;

private:
    QProcess m_process;
    QByteArray m_pending;
};

// Sample positions near which the 1 kHz bursts begin: the first loud 5 ms
// window of a sound that follows at least 200 ms of quiet. A short drop
// inside a burst (a late frame at the speaker) is no quiet before the rest
// of it, and neither spoils the onset of the bursts after it.
QList<qsizetype> roughOnsets(const QVector<qint16>& samples) {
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

// Where the burst found near `rough` starts, in samples (with a fraction):
// where the mean of the rectified sound over one period of the tone first
// reaches half the level the burst holds from 30 to 110 ms after `rough`.
// Negative when the burst is cut short by the end of the recording.
double onset(const QVector<qint16>& samples, qsizetype rough) {
    constexpr int period = kRate / 1000;
    const qsizetype from = qMax<qsizetype>(period, rough - kRate / 50);
    const qsizetype plateauFrom = rough + kRate * 30 / 1000;
    const qsizetype plateauTo = rough + kRate * 110 / 1000;
    if (plateauTo > samples.size())
        return -1;
    std::vector<double> level(size_t(plateauTo - from));
    double sum = 0;
    for (qsizetype i = from - period; i < from; ++i)
        sum += std::abs(samples[i]);
    for (qsizetype i = from; i < plateauTo; ++i) {
        sum += std::abs(samples[i]) - std::abs(samples[i - period]);
        level[size_t(i - from)] = sum / period;
    }
    std::vector<double> plateau(level.begin() + (plateauFrom - from), level.end());
    std::nth_element(plateau.begin(), plateau.begin() + plateau.size() / 2, plateau.end());
    const double half = plateau[plateau.size() / 2] / 2;
    for (size_t i = 1; i < level.size(); ++i) {
        if (level[i] >= half) {
            const double before = level[i - 1];
            const double fraction = level[i] > before ? (half - before) / (level[i] - before) : 0;
            return double(from) + double(i) - 1 + fraction;
        }
    }
    return -1;
}

QList<double> onsets(const QVector<qint16>& samples) {
    QList<double> found;
    for (const qsizetype rough : roughOnsets(samples)) {
        const double at = onset(samples, rough);
        if (at >= 0)
            found.append(at);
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

struct Sound {
    QList<double> mouthToEar;
    int bursts = 0;
    int gapsAtTheEar = 0;

    Sound& operator+=(const Sound& other) {
        mouthToEar += other.mouthToEar;
        bursts += other.bursts;
        gapsAtTheEar += other.gapsAtTheEar;
        return *this;
    }
};

// Plays the bursts into the mouth and finds each again at the ear, within
// one period: a burst that is not found is not the next one late.
Sound playBursts(PrivatePulseAudio& pulse, const QString& bursts) {
    Sound sound;
    MouthAndEar recording(pulse.socket());
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + pulse.socket());
    player.setProcessEnvironment(environment);
    player.start("paplay", {"--device=mouth", bursts});
    runUntil(
        [&] {
            recording.take();
            return player.state() == QProcess::NotRunning;
        },
        kBursts * kPeriodMs + 10000);
    // The last burst's way to the ear.
    runUntil([] { return false; }, 1000);
    recording.take();
    const QList<double> played = onsets(recording.mouth);
    const QList<double> arrived = onsets(recording.ear);
    sound.bursts = int(played.size());
    sound.gapsAtTheEar = gaps(recording.ear);
    for (const double at : played) {
        const auto next = std::find_if(arrived.cbegin(), arrived.cend(), [&](double a) {
            return a >= at && a - at < double(kRate) * kPeriodMs / 1000;
        });
        if (next != arrived.cend())
            sound.mouthToEar.append((*next - at) * 1000.0 / kRate);
    }
    return sound;
}

// The microphone played straight into the speaker, frame by frame on a
// 20 ms clock made up after a late tick as the engine's is, with the devices
// and voice processing the sending and the receiving engine use.
class DirectLoop : public QObject {
public:
    // On the loop's thread; false when a device does not open.
    bool start() {
        ZQRtcLocalMedia* media = ZQRtcLocalMedia::system();
        if (!media)
            return false;
        // The sending engine's speaker, silent: the echo canceller listens to it.
        m_reference = media->openSpeaker(QStringLiteral("senderSpeaker"), this);
        m_ear = media->openSpeaker(QStringLiteral("ear"), this);
        m_microphone = media->openMicrophone(QStringLiteral("mouthMicrophone"), {}, m_reference, this);
        if (!m_reference || !m_ear || !m_microphone || !m_reference->isOpen() || !m_ear->isOpen() ||
            !m_microphone->isOpen())
            return false;
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, &DirectLoop::tick);
        m_clock.start();
        timer->start(ZQRtc::AudioFrameMs);
        return true;
    }

private:
    void tick() {
        const qint64 due = m_clock.elapsed() / ZQRtc::AudioFrameMs;
        if (due - m_frames > 10)
            m_frames = due - 1;
        const QVector<qint16> silence(ZQRtc::AudioFrameSamples, 0);
        while (m_frames < due) {
            ++m_frames;
            const QVector<qint16> recorded = m_microphone->read(ZQRtc::AudioFrameSamples);
            m_reference->write(silence);
            m_ear->write(recorded);
        }
    }

    ZQRtcSpeakerSink* m_reference = nullptr;
    ZQRtcSpeakerSink* m_ear = nullptr;
    ZQRtcMicrophoneSource* m_microphone = nullptr;
    QElapsedTimer m_clock;
    qint64 m_frames = 0;
};

Sound measureDirect(PrivatePulseAudio& pulse, const QString& bursts) {
    ZQWorkerThread thread(QStringLiteral("direct-loop"));
    DirectLoop* loop = thread.adopt(new DirectLoop);
    if (!thread.call<bool>([loop] { return loop->start(); })) {
        std::fprintf(stderr, "the direct loop's devices did not open\n");
        return {};
    }
    // The voice processing settles as it does in a lesson before the first burst.
    runUntil([] { return false; }, 2000);
    return playBursts(pulse, bursts);
}

struct Lesson {
    Sound sound;
    QList<double> glassToGlass;
    int picturesReceived = 0;
    int picturesPainted = 0;
};

Lesson measureLesson(const QString& server, PrivatePulseAudio& pulse, const QString& bursts) {
    Lesson lesson;
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, server}});
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);
    Joins senderJoins;
    Joins receiverJoins;
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    ZQRtcLocalEngine sender(hub);
    ZQRtcLocalEngine receiver(hub);
    sender.setObserver(&senderJoins);
    receiver.setObserver(&receiverJoins);
    TakenTimes preview;
    PaintedTimes remote;
    remote.show();
    for (ZQRtcLocalEngine* engine : {&sender, &receiver}) {
        engine->enableVideo(true);
        engine->setVideoEncoding({kPicture, 15, 800});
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
    const bool met = runUntil([&] { return receiverJoins.others && remote.paintedAt.size() > 30; }, 30000);
    if (met) {
        // Pictures from now on: the first ones waited for the way to open.
        remote.paintedAt.clear();
        remote.received = 0;
        lesson.sound = playBursts(pulse, bursts);
        lesson.picturesReceived = remote.received;
        lesson.picturesPainted = int(remote.paintedAt.size());
        for (auto it = remote.paintedAt.cbegin(); it != remote.paintedAt.cend(); ++it) {
            const auto taken = preview.takenAt.constFind(it.key());
            if (taken != preview.takenAt.cend())
                lesson.glassToGlass.append(milliseconds(it.value() - *taken));
        }
    } else {
        std::fprintf(stderr, "the engines did not meet through %s\n",
                     server.isEmpty() ? "the in-process channel" : qPrintable(server));
    }
    sender.leave();
    receiver.leave();
    sender.setObserver(nullptr);
    receiver.setObserver(nullptr);
    return lesson;
}

void printRow(const char* name, const QList<double>& values) {
    if (values.isEmpty()) {
        std::printf("| %-36s |      — |      — |     0 |\n", name);
        return;
    }
    std::printf("| %-36s | %6.1f | %6.1f | %5lld |\n", name, percentile(values, 50), percentile(values, 99),
                qlonglong(values.size()));
}

double median(const QList<double>& values) {
    return values.isEmpty() ? qQNaN() : percentile(values, 50);
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = TestNetworkNamespace::runProgramInside(argc, argv))
        return *code;
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 12;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;tandeo.*.warning=false");
    QStandardPaths::setTestModeEnabled(true);
    // Before Qt first asks for the machine's sound devices. The mouth and the
    // ear are the two channels of the probe, so one recording holds both.
    PrivatePulseAudio pulse({
        "module-null-sink sink_name=probe rate=48000 channels=2 channel_map=front-left,front-right",
        "module-remap-sink sink_name=mouth master=probe channels=1 channel_map=mono "
        "master_channel_map=front-left remix=no",
        "module-remap-sink sink_name=ear master=probe channels=1 channel_map=mono "
        "master_channel_map=front-right remix=no",
        "module-remap-source source_name=mouthMicrophone master=probe.monitor channels=1 channel_map=mono "
        "master_channel_map=front-left remix=no",
        "module-null-sink sink_name=quiet rate=48000 channels=1",
        "module-remap-source source_name=quietMicrophone master=quiet.monitor channels=1",
        "module-null-sink sink_name=senderSpeaker rate=48000 channels=1",
    });
    QApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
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
    Sound direct;
    Lesson inProcess;
    Lesson throughJanus;
    QList<double> addedPerRound;
    const auto add = [](Lesson& into, const Lesson& lesson) {
        into.sound += lesson.sound;
        into.glassToGlass += lesson.glassToGlass;
        into.picturesReceived += lesson.picturesReceived;
        into.picturesPainted += lesson.picturesPainted;
    };
    for (int round = 0; round < rounds; ++round) {
        const Sound loop = measureDirect(pulse, bursts);
        const Lesson lesson = measureLesson(QString(), pulse, bursts);
        add(throughJanus, measureLesson(janus.url(), pulse, bursts));
        direct += loop;
        add(inProcess, lesson);
        addedPerRound << median(lesson.sound.mouthToEar) - median(loop.mouthToEar);
    }

    std::printf("\n%d rounds; 640x480 at 15 fps, Opus/VP8 through Janus; milliseconds\n", rounds);
    std::printf("| path                                 | median |    p99 | count |\n"
                "|--------------------------------------|--------|--------|-------|\n");
    printRow("mouth to ear, direct loop", direct.mouthToEar);
    printRow("mouth to ear, in-process", inProcess.sound.mouthToEar);
    printRow("mouth to ear, Janus", throughJanus.sound.mouthToEar);
    printRow("glass to glass, in-process", inProcess.glassToGlass);
    printRow("glass to glass, Janus", throughJanus.glassToGlass);
    if (!direct.mouthToEar.isEmpty() && !inProcess.sound.mouthToEar.isEmpty()) {
        std::printf("\nadded by the in-process channel (in-process less the direct loop): median %.1f ms, "
                    "p99 %.1f ms\n",
                    percentile(inProcess.sound.mouthToEar, 50) - percentile(direct.mouthToEar, 50),
                    percentile(inProcess.sound.mouthToEar, 99) - percentile(direct.mouthToEar, 99));
        // How far the figure can be trusted: the rounds differ by far more
        // than the bursts of one round.
        QStringList each;
        double sum = 0;
        double squares = 0;
        int counted = 0;
        for (const double d : addedPerRound) {
            each << QString::number(d, 'f', 1);
            if (std::isnan(d))
                continue;
            sum += d;
            squares += d * d;
            ++counted;
        }
        const double mean = counted ? sum / counted : qQNaN();
        const double deviation =
            counted > 1 ? std::sqrt((squares - counted * mean * mean) / (counted - 1)) : qQNaN();
        std::printf(
            "the rounds' medians' differences: %s ms; their mean %.1f ms, its standard error %.1f ms\n",
            qPrintable(each.join(", ")), mean, deviation / std::sqrt(double(qMax(1, counted))));
    }
    std::printf("bursts played: direct %d, in-process %d, Janus %d; gaps in the sound at the ear: direct %d, "
                "in-process %d, Janus %d\n",
                direct.bursts, inProcess.sound.bursts, throughJanus.sound.bursts, direct.gapsAtTheEar,
                inProcess.sound.gapsAtTheEar, throughJanus.sound.gapsAtTheEar);
    std::printf("pictures handed to the receiver's view and painted: in-process %d and %d, Janus %d and %d\n",
                inProcess.picturesReceived, inProcess.picturesPainted, throughJanus.picturesReceived,
                throughJanus.picturesPainted);
    std::fflush(stdout);
    return 0;
}
