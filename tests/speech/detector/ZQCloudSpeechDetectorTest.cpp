/*
 * Takes the speech detector through whole recordings, from audio handed in or captured to the file
 * on disk and its upload to a local scoring service. The fixture builds the chain of secrets, key
 * chain, utility and reporter that an upload needs, and its handlers write into one list, so the
 * order of completion and upload can be checked. Audio comes either from feed() or from a file
 * posing as the microphone. A recording's id ties everything together, since it names the file,
 * the storage key and the final address.
 */
#include "speech/detector/ZQCloudSpeechDetector.h"
#include "FakeReachabilityMonitor.h"
#include "ScoringServicePeer.h"
#include "SpeechAudioPeers.h"
#include "SpeechUploadsKit.h"
#include "TestSupport.h"
#include "WavFileSource.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// One speech detector whose recordings go to the scoring service's stand-in,
// noting what its handlers hear in the order they hear it.
struct Detection {
    // Order matters in these members: the key chain refers to the secrets, and the utility to the
    // reachability monitor and the key chain. Destruction runs backwards, so the detector goes
    // before the reporters it points to.
    FakeReachabilityMonitor reachability;
    ZQMemorySecretStore secrets;
    ZQCloudSpeechKeyChain keyChain{secrets};
    ZQCloudSpeechUtility utility{reachability, keyChain};
    SpeechUploadsKit speechUploads;
    ScoringServicePeer peer;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQCloudSpeechReporterHolder> reporters;
    std::unique_ptr<ZQCloudSpeechDetector> detector;
    QStringList heard;
    QList<int> states;

    explicit Detection(bool uploads = true) {
        // Reachability and settings are prepared before the detector exists, so nothing built
        // later sees an offline network or another server's address.
        reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
        settings = std::make_unique<TestSupport::ScopedSettings>(
            QVariantMap{{"speech/server", peer.base()}, {"speech/appId", "app-1"}});
        const QString storage = peer.storageBase();
        // The holder is given a factory rather than a reporter. The storage address is captured by
        // value because the local variable is gone once this constructor returns.
        reporters = std::make_unique<ZQCloudSpeechReporterHolder>([this, storage] {
            return new ZQCloudSpeechReporter(utility, speechUploads.uploads(), QUrl(storage));
        });
        detector = std::make_unique<ZQCloudSpeechDetector>(reporters.get(),
                                                           [] { return QStringLiteral("device-7"); });
        detector->setAppId("app-1");
        detector->setUserId("42");
        detector->setVadSensivity(0.3f);
        detector->setVadHandler([this](qint32 state) { states.append(state); });
        // Failures and completions share one list with the uploads; an error is flattened to
        // "failed:code:message" so that a test can compare plain strings.
        detector->setCompleteHandler([this](const std::optional<ZQCloudSpeechError>& error) {
            heard << (error ? "failed:" + error->code + ":" + error->message : QStringLiteral("complete"));
        });
        // Leaving the handler unset is how a test asks for a recording that is not uploaded.
        if (uploads)
            detector->setUploadHandler(
                [this](const QString& name, const QString& url) { heard << name + ":" + url; });
    }
    // Hands the fixture's PCM in as the page's audio would come, 1024 bytes at a
    // time.
    void feedFixture() {
        // The loop ends early once the detector has stopped itself, so the rest of the fixture is
        // not fed. A piece of 1024 bytes holds 512 samples, and the final one may be shorter.
        const QByteArray pcm = SpeechAudioPeers::pcmOf(SpeechAudioPeers::fixtureSpeech());
        for (qsizetype at = 0; at < pcm.size() && detector->isRunning(); at += 1024)
            detector->feed(pcm.mid(at, 1024));
    }
    QList<QJsonObject> calls(const QString& name) { return peer.calls(name); }
};

TEST(ZQCloudSpeechDetector, HandedInSpeechEndsOnItsOwnAndTheRecordingIsUploaded) {
    Detection d;
    ASSERT_TRUE(d.peer.isRunning());
    const QByteArray fixture = SpeechAudioPeers::pcmOf(SpeechAudioPeers::fixtureSpeech());
    if (fixture.isEmpty())
        GTEST_SKIP() << "python3 is needed";
    d.detector->start();
    ASSERT_TRUE(d.detector->isRunning());
    const QString scoreId = d.detector->scroeId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(scoreId).hasMatch()) << scoreId.toStdString();
    EXPECT_EQ(d.detector->currentFilePath(), d.detector->options().audioDirectory + "/" + scoreId + ".wav");
    d.feedFixture();
    // Two entries are expected, the completion and the upload. The long limit allows for the
    // transfer.
    ASSERT_TRUE(waitFor([&] { return d.heard.size() == 2; }, 15000)) << d.heard.join(", ").toStdString();

    // The detector ended the recording; it was complete before the upload ended.
    EXPECT_FALSE(d.detector->isRunning());
    EXPECT_EQ(d.states.last(), 2);
    const QString url = "https://cdn.test/records/" + scoreId;
    EXPECT_EQ(d.heard, (QStringList{"complete", "vad:" + url}));
    EXPECT_EQ(d.calls("zos/getToken").size(), 1);

    // The recording holds what was handed in, and storage holds it byte for byte.
    const QByteArray recorded = SpeechAudioPeers::pcmOf(d.detector->currentFilePath());
    // The detector stops before or at the end of the speech, so the recording must be a prefix of
    // the fixture. Requiring more than half of it rules out a stop that came far too early.
    EXPECT_TRUE(fixture.startsWith(recorded));
    EXPECT_GT(recorded.size(), fixture.size() / 2);
    QFile file(d.detector->currentFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The digest covers the whole WAV file including its header, not just the samples compared
    // above.
    EXPECT_EQ(d.peer.storageStats().value("md5").toObject().value("records/" + scoreId).toString(),
              QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));

    // A second recording has an id of its own.
    d.detector->start();
    EXPECT_NE(d.detector->scroeId(), scoreId);
    d.detector->stop();
}

TEST(ZQCloudSpeechDetector, WithoutAnUploadHandlerTheRecordingStaysOnDisk) {
    Detection d(false);
    ASSERT_TRUE(d.peer.isRunning());
    d.detector->start();
    // 32000 bytes of silence are one second of 16-bit mono at 16000 Hz. All of them must be in the
    // file later, so silence is not trimmed.
    d.detector->feed(QByteArray(32000, '\0'));
    d.detector->stop();
    // Stopping again must not report completion a second time.
    d.detector->stop();
    EXPECT_EQ(d.heard, QStringList{"complete"}) << "told once";
    // The path is known before the file is there, so its appearance is waited for.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(d.detector->currentFilePath()); }));
    // A span in which no upload may be asked for.
    QTest::qWait(500);
    EXPECT_EQ(SpeechAudioPeers::pcmOf(d.detector->currentFilePath()).size(), 32000);
    EXPECT_TRUE(d.calls("zos/getToken").isEmpty());
}

TEST(ZQCloudSpeechDetector, TheMicrophoneRecordsUntilTheLimitOrFailsToStart) {
    {
        Detection d;
        ASSERT_TRUE(d.peer.isRunning());
        d.detector->setEnableRecord(true);
        d.detector->setVadSensivity(0);
        d.detector->setMaxRecordDuration(0.5f);
        // A borrowed pointer: the detector owns the device. It is filled in by the factory, so
        // finding it set after start() proves that the microphone was asked for.
        WavFileSource* source = nullptr;
        d.detector->setMicrophone([&]() -> std::unique_ptr<ZQAudioCaptureDevice> {
            auto device = std::make_unique<WavFileSource>(SpeechAudioPeers::fixtureSpeech());
            source = device.get();
            return device;
        });
        d.detector->start();
        ASSERT_TRUE(source);
        d.detector->feed(QByteArray(1024, '\x7f')); // not taken from the microphone
        // Nobody calls stop() here; the limit of 0.5 s ends the recording, well within the 3 s
        // allowed.
        ASSERT_TRUE(waitFor([&] { return !d.detector->isRunning(); }, 3000));
        EXPECT_EQ(d.heard.first(), "complete");
        ASSERT_TRUE(waitFor([&] { return d.heard.size() == 2; }, 15000));
        EXPECT_TRUE(d.heard.last().startsWith("vad:https://cdn.test/records/"));
    }
    {
        Detection d;
        d.detector->setEnableRecord(true);
        d.detector->setMicrophone([]() -> std::unique_ptr<ZQAudioCaptureDevice> {
            auto device = std::make_unique<WavFileSource>(SpeechAudioPeers::fixtureSpeech());
            device->failOpen(ZQAudioCaptureError::withCode(ZQAudioCaptureError::NoInputDevice, "none"));
            return device;
        });
        // The device fails to open, and the error is already reported when start() returns, so
        // nothing is waited for.
        d.detector->start();
        EXPECT_FALSE(d.detector->isRunning());
        // The message is made of the capture error's domain and numeric code; the text "none"
        // given to that error does not appear in it.
        EXPECT_EQ(d.heard, QStringList{"failed:1201:ZQAudioCaptureErrorDomain: 100"});
        EXPECT_EQ(d.detector->error()->code, "1201");
    }
}

} // namespace
