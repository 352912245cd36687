// How long a spoken answer waits for its score once the recording ends: from
// the detector's end of speech (state 2), and from the page's stop, to status
// 7. The evaluator runs with the classroom's options (WAV, recording path
// wanted, detector on for the end-of-speech runs) and records the fixture
// played in real time; the scoring service's stand-in answers at once, with
// the audio URL in its reply or without (then the recording is uploaded
// first). Each figure is split into
//   hand-over   the end of recording to the stop package sent,
//   round trip  the stop package sent to the reply taken (without an audio
//               URL: to the upload's first call reaching the service),
//   upload      that call to status 7 (without an audio URL only).
// The stand-in stamps what it takes with the same wall clock.
//   bench/speech_evaluation_bench [runs]   (needs python3 with aiohttp, flatc)
#include "FakeReachabilityMonitor.h"
#include "ScoringServicePeer.h"
#include "WavFileSource.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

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

struct Figures {
    QList<double> handOver, roundTrip, upload, total;
};

double percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const qsizetype rank = qsizetype(std::ceil(p / 100.0 * double(values.size())));
    return values.at(std::clamp<qsizetype>(rank - 1, 0, values.size() - 1));
}

class Bench {
public:
    Bench(bool audioUrl, QTemporaryDir& dir)
        : m_peer(audioUrl
                     ? QJsonObject{{"stream",
                                    QJsonObject{
                                        {"finalExtra",
                                         QJsonObject{{"urlStatus", 1},
                                                     {"view", QJsonObject{{"audioUrl",
                                                                           "https://cdn.test/kept.wav"}}}}}}}}
                     : QJsonObject{}) {
        m_reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
        const QString storage = m_peer.storageBase();
        m_reporters = std::make_unique<ZQCloudSpeechReporterHolder>(
            [this, storage] { return new ZQCloudSpeechReporter(m_utility, QUrl(storage)); });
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
            auto device = std::make_unique<WavFileSource>(
                QStringLiteral(TANDEO_SOURCE_DIR "/resources/speech/I-know-the-place-very-well.wav"));
            device->setRealTime(true);
            return device;
        });
        m_options.audioFormat = 0;
        m_options.wantsAudioPath = true;
        m_options.audioDirectory = dir.filePath(QStringLiteral("records"));
        m_options.refText = QStringLiteral("I know the place very well");
        m_options.vadSensivity = 0.3f;
    }

    bool isReady() const { return m_peer.isRunning(); }

    // One evaluation ended by the detector, or by a stop after `stopAfterMs`.
    bool run(bool byDetector, int stopAfterMs, Figures& figures) {
        m_options.vadEnable = byDetector;
        m_stoppedAt = m_stopSentAt = m_succeededAt = -1;
        const qsizetype seen = m_peer.entries().size();
        if (!m_evaluator->start(m_options))
            return false;
        if (!byDetector) {
            QElapsedTimer clock;
            clock.start();
            spinUntil([&] { return clock.elapsed() >= stopAfterMs; }, stopAfterMs + 1000);
            m_evaluator->stop();
        }
        if (!spinUntil(
                [&] { return m_succeededAt > 0 || m_evaluator->status() == ZQCloudSpeechEvaluator::Failed; },
                20000) ||
            m_succeededAt < 0) {
            std::fprintf(stderr, "no score: status %lld\n", qlonglong(m_evaluator->status()));
            return false;
        }
        double uploadCalledAt = -1;
        const QList<QJsonObject> entries = m_peer.entries();
        for (qsizetype i = seen; i < entries.size(); ++i)
            if (entries[i].value("call").toString() == QStringLiteral("zos/getToken"))
                uploadCalledAt = entries[i].value("t").toDouble();
        figures.handOver.append(m_stopSentAt - m_stoppedAt);
        if (uploadCalledAt > 0) {
            figures.roundTrip.append(uploadCalledAt - m_stopSentAt);
            figures.upload.append(m_succeededAt - uploadCalledAt);
        } else {
            figures.roundTrip.append(m_succeededAt - m_stopSentAt);
        }
        figures.total.append(m_succeededAt - m_stoppedAt);
        return true;
    }

private:
    FakeReachabilityMonitor m_reachability;
    ZQMemorySecretStore m_secrets;
    ZQCloudSpeechKeyChain m_keyChain{m_secrets};
    ZQCloudSpeechUtility m_utility{m_reachability, m_keyChain};
    ScoringServicePeer m_peer;
    std::unique_ptr<ZQCloudSpeechReporterHolder> m_reporters;
    std::shared_ptr<ZQCloudSpeechConfiguration> m_configuration =
        std::make_shared<ZQCloudSpeechConfiguration>([] { return QStringLiteral("device-7"); });
    std::unique_ptr<ZQCloudSpeechEvaluator> m_evaluator;
    ZQCloudSpeechOptions m_options;
    double m_stoppedAt = -1;
    double m_stopSentAt = -1;
    double m_succeededAt = -1;
};

void printRow(const char* name, const QList<double>& values) {
    if (values.isEmpty()) {
        std::printf("| %-11s |      — |      — |\n", name);
        return;
    }
    std::printf("| %-11s | %6.1f | %6.1f |\n", name, percentile(values, 50), percentile(values, 95));
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ZQSettings settings;
    ZQSharedObject<ZQSettings>::Installation installed(settings);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    bool sound = true;
    for (bool byDetector : {true, false}) {
        for (bool audioUrl : {true, false}) {
            Bench bench(audioUrl, dir);
            if (!bench.isReady()) {
                std::fprintf(stderr, "the scoring service's stand-in did not start\n");
                return 1;
            }
            Figures figures;
            // The first evaluation warms the connection's code paths up and is not counted.
            Figures warmUp;
            bench.run(byDetector, 2000, warmUp);
            for (int i = 0; i < runs; ++i) {
                if (!bench.run(byDetector, 2000, figures)) {
                    sound = false;
                    break;
                }
            }
            std::printf("\n%s to status 7, reply %s, %lld runs (ms)\n",
                        byDetector ? "Detector state 2" : "Page stop",
                        audioUrl ? "with audio URL" : "without audio URL", qlonglong(figures.total.size()));
            std::printf("| part        | median |    p95 |\n|-------------|--------|--------|\n");
            printRow("hand-over", figures.handOver);
            printRow("round trip", figures.roundTrip);
            printRow("upload", figures.upload);
            printRow("total", figures.total);
            std::fflush(stdout);
        }
    }
    return sound ? 0 : 1;
}
