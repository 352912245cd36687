// How long a spoken answer waits for its score: from the last spoken sample
// of the answer, through the microphone, to status 7. A private PulseAudio
// server plays the fixture sentence into a null sink whose monitor is the
// microphone the evaluator records through the media module's
// ZQQtAudioCaptureDevice, as the classroom does (WAV, recording path wanted,
// voice-activity detection on); the scoring service's stand-in answers at
// once, with the audio URL in its reply or without (then the recording is
// uploaded first). The fixture is written to the player in real time, 10 ms
// at a time, into a stream of 20 ms latency; the last spoken sample (the last
// louder than -40 dBFS) is stamped when a recording of the sink's monitor
// (parec, 20 ms) hears it pass. Each figure is split into
//   playing     the last spoken sample written to the player to its passing
//               the sink (not part of the total: the test rig's own queue),
//   hearing     the last spoken sample passing the sink to the detector's end
//               of speech,
//   hand-over   the detector's end of speech to the stop package sent,
//   round trip  the stop package sent to the reply taken (without an audio
//               URL: to the upload's first call reaching the service),
//   upload      that call to status 7 (without an audio URL only).
// The stand-in stamps what it takes with the same wall clock.
//   bench/speech_evaluation_bench [runs]
//   (needs pulseaudio, pacat, python3 with aiohttp, flatc)
#include "FakeReachabilityMonitor.h"
#include "PrivatePulseAudio.h"
#include "ScoringServicePeer.h"
#include "SpeechAudioPeers.h"
#include "SpeechUploadsKit.h"
#include "ZQQtAudioCaptureDevice.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int BytesPerMs = 32;      // 16 kHz, 16-bit, mono
constexpr int PieceMs = 10;         // written to the player at a time
constexpr qint16 SpokenLevel = 328; // -40 dBFS

// Wall-clock milliseconds with a fraction, as the stand-in stamps them.
double now() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct speech_evaluation_benchFigures {
    QList<double> playing, hearing, handOver, roundTrip, upload, total;
};

// The voice in the room: feeds the player 10 ms at a time on the clock, for
// the whole run, silence when nobody speaks. A stream that runs dry and
// starts again, or a sink that has had no stream, holds the next audio back
// (up to two seconds measured), which no microphone in a room does.
class Speaker {
public:
    explicit Speaker(QProcess& player)
        : m_player(player) {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(PieceMs / 2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pump(); });
        m_timer.start();
    }

    // Speaks the PCM from the next piece on; `spokenEnd` is the byte just past
    // its last spoken sample.
    void say(const QByteArray& pcm, qsizetype spokenEnd) {
        m_speech = pcm;
        m_at = 0;
        m_spokenEnd = spokenEnd;
        m_lastSpokenAt = -1;
    }
    void hush() { m_speech.clear(); }
    bool isDone() const { return m_at >= m_speech.size(); }
    // The wall-clock time the last spoken sample went to the player; -1 before.
    double lastSpokenAt() const { return m_lastSpokenAt; }

private:
    void pump() {
        constexpr qsizetype PieceBytes = PieceMs * BytesPerMs;
        // Silence the loop could not write in time (a stand-in starting, an
        // evaluation being made) is left out: written late, it would stay in
        // the player's queue as a lag of everything said after it.
        if (m_at >= m_speech.size() && m_clock.elapsed() - m_writtenMs > 2 * PieceMs)
            m_writtenMs = m_clock.elapsed() - PieceMs;
        while (m_writtenMs + PieceMs <= m_clock.elapsed()) {
            QByteArray piece = m_speech.mid(m_at, PieceBytes);
            m_at += piece.size();
            if (m_lastSpokenAt < 0 && !m_speech.isEmpty() && m_at >= m_spokenEnd)
                m_lastSpokenAt = now();
            piece.append(QByteArray(PieceBytes - piece.size(), '\0'));
            m_player.write(piece);
            m_writtenMs += PieceMs;
        }
    }

    QProcess& m_player;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_writtenMs = 0;
    QByteArray m_speech;
    qsizetype m_at = 0;
    qsizetype m_spokenEnd = 0;
    double m_lastSpokenAt = -1;
};

double speech_evaluation_benchPercentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const qsizetype rank = qsizetype(std::ceil(p / 100.0 * double(values.size())));
    return values.at(std::clamp<qsizetype>(rank - 1, 0, values.size() - 1));
}

// The byte just past the last spoken sample of the PCM.
qsizetype endOfSpeech(const QByteArray& pcm) {
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    for (qsizetype i = pcm.size() / 2 - 1; i >= 0; --i) {
        if (std::abs(int(samples[i])) > SpokenLevel)
            return (i + 1) * 2;
    }
    return 0;
}

class Bench {
public:
    Bench(bool audioUrl, QTemporaryDir& dir, const QByteArray& speech)
        : m_peer(audioUrl
                     ? QJsonObject{{"stream",
                                    QJsonObject{
                                        {"finalExtra",
                                         QJsonObject{{"urlStatus", 1},
                                                     {"view", QJsonObject{{"audioUrl",
                                                                           "https://cdn.test/kept.wav"}}}}}}}}
                     : QJsonObject{})
        , m_speech(speech)
        , m_speechEnd(endOfSpeech(speech)) {
        m_reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
        const QString storage = m_peer.storageBase();
        m_reporters = std::make_unique<ZQCloudSpeechReporterHolder>([this, storage] {
            return new ZQCloudSpeechReporter(m_utility, m_speechUploads.uploads(), QUrl(storage));
        });
        m_configuration->setAppId(QStringLiteral("0123456789abcdef0123456789abcdef"));
        m_configuration->setUserId(QStringLiteral("2002"));
        m_configuration->setCloudServer(m_peer.base());
        m_evaluator = ZQCloudSpeechEvaluator::evaluatorWithConfiguration(
            m_configuration,
            [this] {
                if (m_evaluator->status() == ZQCloudSpeechEvaluator::Succeeded)
                    m_succeededAt = now();
            },
            m_reporters.get());
        m_evaluator->setDebugHandler([this](const QString& key, const QVariantMap& information) {
            if (key == QLatin1String(ZQCloudSpeechEvaluator::DebugStop))
                m_stoppedAt = now();
            if (key == QLatin1String(ZQCloudSpeechEvaluator::DebugSend) &&
                information.value("type").toString() == QStringLiteral("发送结束符"))
                m_stopSentAt = now();
        });
        m_evaluator->setMicrophone([]() -> std::unique_ptr<ZQAudioCaptureDevice> {
            return std::make_unique<ZQQtAudioCaptureDevice>();
        });
        m_options.audioFormat = 0;
        m_options.wantsAudioPath = true;
        m_options.audioDirectory = dir.filePath(QStringLiteral("records"));
        m_options.refText = QStringLiteral("I know the place very well");
        m_options.vadEnable = true;
        m_options.vadSensivity = 0.3f;
    }

    bool isReady() const { return m_peer.isRunning() && m_speechEnd > 0; }

    // One evaluation of the sentence spoken into the microphone.
    bool run(Speaker& speaker, const PrivatePulseAudio& pulse, speech_evaluation_benchFigures& figures) {
        m_stoppedAt = m_stopSentAt = m_succeededAt = -1;
        const qsizetype seen = m_peer.entries().size();
        if (!m_evaluator->start(m_options) || m_evaluator->status() != ZQCloudSpeechEvaluator::Recording) {
            std::fprintf(stderr, "the evaluation did not start recording\n");
            return false;
        }
        // What the room hears: the sink's monitor, where the last spoken
        // sample is stamped as it passes.
        const std::unique_ptr<PrivatePulseAudio::Recording> room =
            pulse.record(QStringLiteral("speech.monitor"));
        double heardAt = -1;
        auto listen = [&] {
            const QVector<qint16> heard = room->take();
            if (std::any_of(heard.cbegin(), heard.cend(),
                            [](qint16 sample) { return std::abs(int(sample)) > SpokenLevel; }))
                heardAt = now();
        };
        speaker.say(m_speech, m_speechEnd);
        spinUntil(
            [&] {
                listen();
                return speaker.isDone() || m_evaluator->status() != ZQCloudSpeechEvaluator::Recording;
            },
            m_speech.size() / BytesPerMs + 2000);
        if (!spinUntil(
                [&] {
                    listen();
                    return m_succeededAt > 0 || m_evaluator->status() == ZQCloudSpeechEvaluator::Failed;
                },
                20000) ||
            m_succeededAt < 0 || m_stoppedAt < 0 || speaker.lastSpokenAt() < 0 || heardAt < 0) {
            std::fprintf(stderr, "no score: status %lld\n", qlonglong(m_evaluator->status()));
            return false;
        }
        double uploadCalledAt = -1;
        const QList<QJsonObject> entries = m_peer.entries();
        for (qsizetype i = seen; i < entries.size(); ++i)
            if (entries[i].value("call").toString() == QStringLiteral("zos/getToken"))
                uploadCalledAt = entries[i].value("t").toDouble();
        const double lastSpokenAt = heardAt;
        figures.playing.append(heardAt - speaker.lastSpokenAt());
        speaker.hush();
        figures.hearing.append(m_stoppedAt - lastSpokenAt);
        figures.handOver.append(m_stopSentAt - m_stoppedAt);
        if (uploadCalledAt > 0) {
            figures.roundTrip.append(uploadCalledAt - m_stopSentAt);
            figures.upload.append(m_succeededAt - uploadCalledAt);
        } else {
            figures.roundTrip.append(m_succeededAt - m_stopSentAt);
        }
        figures.total.append(m_succeededAt - lastSpokenAt);
        return true;
    }

private:
    FakeReachabilityMonitor m_reachability;
    ZQMemorySecretStore m_secrets;
    ZQCloudSpeechKeyChain m_keyChain{m_secrets};
    ZQCloudSpeechUtility m_utility{m_reachability, m_keyChain};
    SpeechUploadsKit m_speechUploads;
    ScoringServicePeer m_peer;
    QByteArray m_speech;
    qsizetype m_speechEnd = 0;
    std::unique_ptr<ZQCloudSpeechReporterHolder> m_reporters;
    std::shared_ptr<ZQCloudSpeechConfiguration> m_configuration =
        std::make_shared<ZQCloudSpeechConfiguration>([] { return QStringLiteral("device-7"); });
    std::unique_ptr<ZQCloudSpeechEvaluator> m_evaluator;
    ZQCloudSpeechOptions m_options;
    double m_stoppedAt = -1;
    double m_stopSentAt = -1;
    double m_succeededAt = -1;
};

void speech_evaluation_benchPrintRow(const char* name, const QList<double>& values) {
    if (values.isEmpty()) {
        std::printf("| %-11s |      — |      — |\n", name);
        return;
    }
    std::printf("| %-11s | %6.1f | %6.1f |\n", name, speech_evaluation_benchPercentile(values, 50),
                speech_evaluation_benchPercentile(values, 95));
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // The microphone is the null sink's monitor remapped as a source: Qt lists no monitor among its inputs.
    PrivatePulseAudio pulse(
        {QStringLiteral("module-null-sink sink_name=speech format=s16le rate=16000 channels=1"),
         QStringLiteral("module-remap-source master=speech.monitor source_name=microphone")},
        {QStringLiteral("set-default-source microphone")});
    if (!pulse.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(pulse.problem()));
        return 1;
    }
    if (QMediaDevices::defaultAudioInput().isNull()) {
        std::fprintf(stderr, "Qt sees no input on the private PulseAudio server\n");
        return 1;
    }
    // The sentence after half a second of silence, as a child answers.
    const QByteArray sentence = SpeechAudioPeers::pcmOf(SpeechAudioPeers::fixtureSpeech());
    const QByteArray speech = QByteArray(16000, '\0') + sentence;
    // The recording's tail after the last word is a faint dither (about
    // -90 dBFS); the same sentence with that tail made digital silence shows
    // whether the detector's decision depends on it.
    const qsizetype spokenEnd = endOfSpeech(speech);
    const QByteArray quietTail = speech.left(spokenEnd) + QByteArray(speech.size() - spokenEnd, '\0');
    const std::unique_ptr<QProcess> player = pulse.play(QStringLiteral("speech"), 20);
    Speaker speaker(*player);
    QTemporaryDir dir;
    bool sound = true;
    const struct {
        bool audioUrl;
        bool recordedTail;
    } variants[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& variant : variants) {
        const bool audioUrl = variant.audioUrl;
        Bench bench(audioUrl, dir, variant.recordedTail ? speech : quietTail);
        if (!bench.isReady()) {
            std::fprintf(stderr, "the scoring service's stand-in did not start, or the fixture is silent\n");
            return 1;
        }
        speech_evaluation_benchFigures figures;
        // The first evaluation warms the connection's code paths up and is not counted.
        speech_evaluation_benchFigures warmUp;
        bench.run(speaker, pulse, warmUp);
        for (int i = 0; i < runs; ++i) {
            if (!bench.run(speaker, pulse, figures)) {
                sound = false;
                break;
            }
        }
        std::printf("\nLast spoken sample to status 7, reply %s, %s, %lld runs (ms)\n",
                    audioUrl ? "with audio URL" : "without audio URL",
                    variant.recordedTail ? "the recording's own tail" : "a silent tail",
                    qlonglong(figures.total.size()));
        std::printf("| part        | median |    p95 |\n|-------------|--------|--------|\n");
        speech_evaluation_benchPrintRow("playing", figures.playing);
        speech_evaluation_benchPrintRow("hearing", figures.hearing);
        speech_evaluation_benchPrintRow("hand-over", figures.handOver);
        speech_evaluation_benchPrintRow("round trip", figures.roundTrip);
        speech_evaluation_benchPrintRow("upload", figures.upload);
        speech_evaluation_benchPrintRow("total", figures.total);
        std::fflush(stdout);
    }
    player->closeWriteChannel();
    player->waitForFinished(3000);
    return sound ? 0 : 1;
}
