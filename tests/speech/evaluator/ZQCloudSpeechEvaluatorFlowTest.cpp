/*
 * Drives a cloud speech evaluator through whole recordings against a peer that plays the scoring
 * service, then checks both what the evaluator reports and what the peer logged. Each Flow wires
 * up its own network state, secrets, reporters and peer, and feeds the evaluator a WAV file in
 * place of a microphone. A test adjusts the Flow, calls start, stops the recording unless the
 * evaluator is to do so itself, and waits for an end state before it reads results, because the
 * exchange runs asynchronously. The handlers write statuses, debug events, uploads and times into
 * the Flow, where the tests compare them afterwards.
 */
#include "FakeReachabilityMonitor.h"
#include "ScoringServicePeer.h"
#include "SpeechAudioPeers.h"
#include "SpeechUploadsKit.h"
#include "TestSupport.h"
#include "WavFileSource.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "platform/threading/ZQMainThread.h"
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;
using Status = ZQCloudSpeechEvaluator::Status;

namespace {

// One evaluator against the scoring service's stand-in, recording from the
// fixture file instead of a microphone.
struct Flow {
    // Members are built in the order of declaration: keyChain takes secrets, and utility takes
    // reachability and keyChain, so each has to stand after what it uses.
    FakeReachabilityMonitor reachability;
    ZQMemorySecretStore secrets;
    ZQCloudSpeechKeyChain keyChain{secrets};
    ZQCloudSpeechUtility utility{reachability, keyChain};
    SpeechUploadsKit speechUploads;
    ScoringServicePeer peer;
    // The evaluator gets this holder as a raw pointer, so the holder is declared before it and
    // thereby destroyed after it.
    std::unique_ptr<ZQCloudSpeechReporterHolder> reporters;
    std::shared_ptr<ZQCloudSpeechConfiguration> configuration =
        std::make_shared<ZQCloudSpeechConfiguration>([] { return QStringLiteral("device"); });
    std::unique_ptr<ZQCloudSpeechEvaluator> evaluator;
    QTemporaryDir dir;
    ZQCloudSpeechOptions options;
    // Borrowed pointer to the device that the evaluator owns. It stays null until the evaluator
    // asks for a microphone, which lets a test see that nothing was recorded.
    WavFileSource* source = nullptr;
    // When set before start(), the device made for the recording fails to open with this error.
    std::optional<ZQAudioCaptureError> startFailure;
    QList<Status> statuses;
    QList<std::pair<QString, QVariantMap>> events;
    QList<std::pair<QString, QString>> uploads;
    QElapsedTimer clock;
    // Milliseconds on clock, or -1 while the event has not been seen. Their difference is the
    // length of the recording.
    qint64 recordingAt = -1;
    qint64 stopAt = -1;

    // The service object configures how the peer answers, while prefix picks the path that the
    // evaluator connects to, which the failure cases use to reach endpoints that misbehave.
    explicit Flow(const QJsonObject& service = {}, const QString& prefix = {})
        : peer(service) {
        reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
        // Copied into the factory below, which may run after this constructor has returned and its
        // locals are gone.
        const QString storage = peer.storageBase();
        reporters = std::make_unique<ZQCloudSpeechReporterHolder>([this, storage] {
            return new ZQCloudSpeechReporter(utility, speechUploads.uploads(), QUrl(storage));
        });
        configuration->setAppId(QStringLiteral("app-1"));
        configuration->setUserId(QStringLiteral("42"));
        configuration->setCloudServer(peer.base(prefix));
        // Short limits, so that a service that stays silent leads to a failure well within the
        // 15000 ms that finished() waits.
        configuration->setConnectTimeoutInterval(2);
        configuration->setProcessTimeoutInterval(2);
        evaluator = ZQCloudSpeechEvaluator::evaluatorWithConfiguration(
            configuration,
            [this] {
                // The status is read through the evaluator member, which is assigned only when the
                // factory function has returned, so this relies on no status change being
                // announced during construction.
                statuses.append(evaluator->status());
                if (evaluator->status() == ZQCloudSpeechEvaluator::Recording)
                    recordingAt = clock.elapsed();
            },
            reporters.get());
        evaluator->setDebugHandler([this](const QString& key, const QVariantMap& information) {
            events.append({key, information});
            // Tests in which nobody calls stop() use this time to see that the evaluator ended the
            // recording by itself.
            if (key == QLatin1String(ZQCloudSpeechEvaluator::DebugStop))
                stopAt = clock.elapsed();
        });
        evaluator->setUploadHandler([this](const QString& scoreId, const QString& url) {
            uploads.append({scoreId, url});
        });
        // The failure is planted and the raw pointer taken before the device is returned, since
        // ownership leaves with the return.
        evaluator->setMicrophone([this]() -> std::unique_ptr<ZQAudioCaptureDevice> {
            auto device = std::make_unique<WavFileSource>(SpeechAudioPeers::fixtureSpeech());
            if (startFailure)
                device->failOpen(*startFailure);
            source = device.get();
            return device;
        });
        options.audioFormat = 0;
        options.wantsAudioPath = true;
        options.audioDirectory = dir.filePath(QStringLiteral("records"));
        options.refText = QStringLiteral("I know the place very well");
        clock.start();
    }

    // Waits for an end state and tells whether one came in time. Failed counts as well as
    // Succeeded, so callers check the status afterwards, while Closed does not count and runs into
    // the timeout. With a timeout of 0 it serves as a quick look inside another wait.
    bool finished(int timeoutMs = 15000) {
        return waitFor(
            [this] {
                const Status status = evaluator->status();
                return status == ZQCloudSpeechEvaluator::Failed ||
                       status == ZQCloudSpeechEvaluator::Succeeded;
            },
            timeoutMs);
    }
    // Starts, and stops once the file has been played.
    void runToTheEnd() {
        // A failed ASSERT leaves only this helper and not the calling test, which then runs on to
        // its own checks.
        ASSERT_TRUE(evaluator->start(options));
        ASSERT_TRUE(waitFor([this] { return source && source->isDrained(); }));
        evaluator->stop();
    }
    // Picks the entries that carry a package out of the peer's log and keeps their order, which
    // lets the tests check that init comes first and the stop package last.
    QList<QJsonObject> packages() {
        QList<QJsonObject> found;
        for (const QJsonObject& entry : peer.entries())
            if (entry.contains("package"))
                found.append(entry.value("package").toObject());
        return found;
    }
    QList<QJsonObject> calls(const QString& name) { return peer.calls(name); }
};

TEST(ZQCloudSpeechEvaluatorFlow, TheFixtureIsScoredAndItsRecordingUploadedToEitherCloud) {
    // A fresh Flow for each cloud, so that the call counts below start from zero in both rounds.
    for (const char* cloud : {"kodo", "oss"}) {
        SCOPED_TRACE(cloud);
        Flow f(QJsonObject{{"cloud", cloud},
                           {"stream", QJsonObject{{"finalExtra", QJsonObject{{"scoreId", "q17"}}}}}});
        ASSERT_TRUE(f.peer.isRunning());
        const QByteArray fixture = SpeechAudioPeers::pcmOf(SpeechAudioPeers::fixtureSpeech());
        if (fixture.isEmpty())
            GTEST_SKIP() << "python3 is needed";
        // With voice detection on, the evaluator decides when to stop, so this test never calls
        // stop().
        f.options.vadEnable = true;
        f.options.vadSensivity = 0.3f;
        QList<int> vadStates;
        f.evaluator->setVadHandler([&](int state) { vadStates.append(state); });
        ASSERT_TRUE(f.evaluator->start(f.options));
        ASSERT_TRUE(f.finished());
        ASSERT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Succeeded)
            << f.evaluator->error().value_or(ZQCloudSpeechError{}).message.toStdString();
        EXPECT_EQ(f.statuses,
                  (QList<Status>{ZQCloudSpeechEvaluator::Recording, ZQCloudSpeechEvaluator::Processing,
                                 ZQCloudSpeechEvaluator::Succeeded}));
        EXPECT_EQ(vadStates.last(), 2) << "the detector ended the recording";
        EXPECT_GE(f.stopAt, 0);

        // What the service took: the init package, the audio, an empty stop package.
        const QList<QJsonObject> packages = f.packages();
        // Three is the smallest count that holds one of each. Asserting it also keeps first(),
        // last() and the indexes below within the list.
        ASSERT_GE(packages.size(), 3);
        EXPECT_EQ(packages.first().value("method").toString(), QStringLiteral("init"));
        const QJsonObject init = f.peer.entriesWith("package").first();
        EXPECT_EQ(init.value("package").toObject().value("appId").toString(), QStringLiteral("app-1"));
        // Leaves out the first and the last package, which are checked apart. With three packages
        // only index 1 is looked at.
        for (qsizetype i = 1; i + 1 < packages.size(); ++i) {
            EXPECT_EQ(packages[i].value("method").toString(), QStringLiteral("stream"));
            EXPECT_EQ(packages[i].value("stop").toString(), QStringLiteral("0"));
        }
        EXPECT_EQ(packages.last().value("stop").toString(), QStringLiteral("1"));
        EXPECT_EQ(packages.last().value("contentLength").toString(), QStringLiteral("0"));
        // The peer's own summary of the stream: the number of audio bytes it took and their MD5,
        // compared below with the recorded file.
        const QJsonObject end = f.peer.entriesWith("streamEnd").first();

        // The recording holds the fixture up to the detector's stop, and the
        // service heard exactly the recording.
        const QVariantMap results = f.evaluator->results();
        const QString wavPath = results.value("wavPath").toString();
        EXPECT_EQ(wavPath, f.evaluator->currentFilePath());
        const QByteArray recorded = SpeechAudioPeers::pcmOf(wavPath);
        ASSERT_FALSE(recorded.isEmpty());
        // The detector may cut off the end of the fixture, so the recording has to be a prefix of
        // it and not equal to it. A recording of a few bytes would also pass that, hence the
        // demand for more than half.
        EXPECT_TRUE(fixture.startsWith(recorded));
        EXPECT_GT(recorded.size(), fixture.size() / 2);
        EXPECT_EQ(end.value("streamEnd").toInt(), recorded.size());
        EXPECT_EQ(end.value("audioMd5").toString(),
                  QString::fromLatin1(QCryptographicHash::hash(recorded, QCryptographicHash::Md5).toHex()));

        // The final reply had no audio URL: the recording went up first.
        const QString scoreId = results.value("scoreId").toString();
        EXPECT_EQ(scoreId, QStringLiteral("q17"));
        EXPECT_EQ(results.value("trackId").toString(), f.configuration->trackId());
        const QVariantMap view = results.value("view").toMap();
        EXPECT_EQ(view.value("urlStatus").toInt(), 1);
        EXPECT_EQ(view.value("audioUrl").toString(),
                  QStringLiteral("https://cdn.test/records/%1.wav").arg(scoreId));
        EXPECT_EQ(f.uploads,
                  (QList<std::pair<QString, QString>>{{scoreId, view.value("audioUrl").toString()}}));
        // The save may still be on its way when the status turns to Succeeded, so it is waited for
        // instead of being read at once.
        EXPECT_TRUE(waitFor([&] { return f.calls("result/save").size() == 1; }));
        // The score is saved under its id with the recording's address.
        const QJsonObject save = f.calls("result/save").first().value("body").toObject();
        EXPECT_EQ(save.value("scoreId").toString(), QStringLiteral("q17"));
        EXPECT_EQ(save.value("audioUrl").toString(), view.value("audioUrl").toString());
        EXPECT_EQ(save.value("appId").toString(), QStringLiteral("app-1"));
        for (const char* call : {"zos/getToken", "zos/uploadComplete"})
            EXPECT_EQ(f.calls(call).size(), 1) << call;
        // The storage holds the complete WAV file, so the whole file is hashed here, whereas
        // audioMd5 above covers the PCM bytes alone.
        QFile file(wavPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject stats = f.peer.storageStats();
        EXPECT_EQ(
            stats.value("md5").toObject().value("records/" + scoreId + ".wav").toString(),
            QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
        EXPECT_TRUE(f.calls("abnormal/report").isEmpty());
    }
}

TEST(ZQCloudSpeechEvaluatorFlow, FailuresReachTheStatusWithTheirCodesAndReports) {
    struct Case {
        const char* name;
        QJsonObject stream;
        // Selects the peer's endpoint. Cases with a stream table stay on the default endpoint and
        // get their fault from that table.
        QString prefix;
        QString code;
        QString message; // a prefix of the message
        int report;      // the report's code, 0 for none
    };
    // A refusal by the service keeps the service's own code, 42003 here, while faults noticed by
    // the evaluator get its codes 1105, 1106 or 1200. The report has a code of its own: 50001 for
    // the silent handshake and 50003 for replies that cannot be used. Refusals and a result that
    // does not come are not reported.
    const QList<Case> cases{
        {"refused init", {{"initReply", QJsonArray{"42003", "bad"}}}, {}, "42003", "初始化失败: bad", 0},
        {"refused score", {{"finalReply", QJsonArray{"42003", "bad"}}}, {}, "42003", "评测失败: bad", 0},
        {"empty data", {{"finalData", QJsonObject{}}}, {}, "1200", "data:", 50003},
        {"no final reply", {{"atStop", "none"}}, {}, "1105", "socket结果返回超时", 0},
        {"closed before the result", {{"atStop", "close"}}, {}, "1106", "", 0},
        {"silent handshake", {}, "/silent", "1105", "", 50001},
        {"unreadable reply", {}, "/garbage", "1200", "初始化失败: ", 50003},
        {"text frame", {}, "/text", "1200", "", 50003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f(QJsonObject{{"stream", c.stream}}, c.prefix);
        ASSERT_TRUE(f.peer.isRunning());
        ASSERT_TRUE(f.evaluator->start(f.options));
        // A case may fail before the file has been played, or even before a device exists, so
        // either end finishes this wait.
        ASSERT_TRUE(waitFor([&] { return (f.source && f.source->isDrained()) || f.finished(0); }));
        // The evaluator may have failed by now. A late stop() must then leave the failure as it
        // is, which the checks below confirm.
        f.evaluator->stop();
        ASSERT_TRUE(f.finished());
        ASSERT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Failed);
        // Dereferenced only after the status was asserted to be Failed, because the optional is
        // empty on an evaluator without an error.
        const ZQCloudSpeechError error = *f.evaluator->error();
        EXPECT_EQ(error.code, c.code);
        EXPECT_TRUE(error.message.startsWith(c.message)) << error.message.toStdString();
        EXPECT_EQ(error.trackId, f.configuration->trackId());
        // A span for the report, which a case may not send.
        QTest::qWait(300);
        const QList<QJsonObject> reports = f.calls("abnormal/report");
        if (c.report == 0) {
            EXPECT_TRUE(reports.isEmpty());
        } else {
            ASSERT_EQ(reports.size(), 1) << "reported once";
            EXPECT_EQ(reports.first().value("body").toObject().value("code").toInt(), c.report);
        }
        // The error is the last debug event, so neither the late stop() nor the report adds
        // another one after it.
        EXPECT_EQ(f.events.last().first, QStringLiteral("ZQCloudSpeechEvaluator_Error"));
    }
}

// start() returns true in both cases although the evaluation fails: true means that the call was
// taken, and the failure shows in the status. No wait stands between the two, so the status has to
// be set before start() returns.
TEST(ZQCloudSpeechEvaluatorFlow, StartsThatCannotRunFailAtOnce) {
    {
        Flow f;
        f.startFailure = ZQAudioCaptureError::withCode(ZQAudioCaptureError::NoInputDevice, "none");
        EXPECT_TRUE(f.evaluator->start(f.options));
        ASSERT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Failed);
        // The evaluator puts its own code 1201 in place of the capture error's. The original
        // domain and number survive in the message, where NoInputDevice shows as 100.
        EXPECT_EQ(f.evaluator->error()->code, QStringLiteral("1201"));
        EXPECT_EQ(f.evaluator->error()->message, QStringLiteral("ZQAudioCaptureErrorDomain: 100"));
    }
    {
        Flow f;
        // The configuration is shared with the evaluator, so clearing the id after construction
        // still reaches start(). It is checked before a microphone is asked for, which is why
        // source stays null.
        f.configuration->setAppId({});
        EXPECT_TRUE(f.evaluator->start(f.options));
        ASSERT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Failed);
        EXPECT_EQ(f.evaluator->error()->code, QStringLiteral("1000"));
        EXPECT_TRUE(f.evaluator->error()->message.contains(QStringLiteral("speech/appId")));
        EXPECT_EQ(f.source, nullptr) << "nothing recorded";
    }
}

// stop() follows start() without the event loop running in between, so the connection has had no
// chance to open. The stop must be kept until then: the status stays Recording, a second start is
// refused, and init, audio and the stop package still go out in that order.
TEST(ZQCloudSpeechEvaluatorFlow, AStopBeforeTheConnectionOpensSendsEverythingInOrder) {
    Flow f;
    ASSERT_TRUE(f.evaluator->start(f.options));
    f.evaluator->stop();
    EXPECT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Recording);
    EXPECT_FALSE(f.evaluator->start(f.options)) << "refused while recording";
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Succeeded);
    const QList<QJsonObject> packages = f.packages();
    // Two is the minimum here, init and stop, because a recording this short may hold no audio.
    ASSERT_GE(packages.size(), 2);
    EXPECT_EQ(packages.first().value("method").toString(), QStringLiteral("init"));
    EXPECT_EQ(packages.last().value("stop").toString(), QStringLiteral("1"));
    const QJsonObject end = f.peer.entriesWith("streamEnd").first();
    // Compared with the recorded file and not with the fixture, since the amount captured before
    // the stop is not fixed. Whatever was recorded must have arrived.
    EXPECT_EQ(end.value("streamEnd").toInt(), SpeechAudioPeers::pcmOf(f.evaluator->currentFilePath()).size());
}

TEST(ZQCloudSpeechEvaluatorFlow, TheLongestRecordingStopsItself) {
    Flow f;
    f.options.maxRecordDuration = 3;
    ASSERT_TRUE(f.evaluator->start(f.options));
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Succeeded);
    ASSERT_GE(f.stopAt, 0);
    // The limit is 3 seconds, counted from the change to Recording until the stop event. The
    // bounds allow it to come 50 ms early or just under 500 ms late.
    EXPECT_GE(f.stopAt - f.recordingAt, 2950);
    EXPECT_LT(f.stopAt - f.recordingAt, 3500);
}

TEST(ZQCloudSpeechEvaluatorFlow, FinalRepliesThatNeedCare) {
    struct Case {
        const char* name;
        QJsonObject stream;
        // Whether the evaluator uploads the recording itself, which the peer sees as a call to
        // zos/getToken.
        bool uploaded;
    };
    const QList<Case> cases{
        // An intermediate reply is not the score.
        {"intermediate first", {{"middle", true}}, true},
        // Nothing names the recording: no upload, the score goes out without a URL.
        {"no score id", {{"finalExtra", QJsonObject{{"scoreId", QJsonValue()}}}}, false},
        // The service kept the recording itself.
        {"kept by the service",
         {{"finalExtra",
           QJsonObject{{"urlStatus", 1}, {"view", QJsonObject{{"audioUrl", "https://cdn.test/kept.wav"}}}}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f(QJsonObject{{"stream", c.stream}});
        f.runToTheEnd();
        ASSERT_TRUE(f.finished());
        ASSERT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Succeeded);
        const QVariantMap results = f.evaluator->results();
        EXPECT_EQ(results.value("overall").toInt(), 88);
        // The results must come from the final reply alone, with no partial key left over from an
        // intermediate one.
        EXPECT_FALSE(results.contains("partial"));
        EXPECT_EQ(results.value("wavPath").toString(), f.evaluator->currentFilePath());
        // A span for the upload, which a case may not start.
        QTest::qWait(300);
        EXPECT_EQ(f.calls("zos/getToken").size(), c.uploaded ? 1 : 0);
        // A service that kept the recording sends an address in its view, so this check is for a
        // case with neither an upload nor such a view. Of the three, that is the one without a
        // score id.
        if (!c.uploaded && !c.stream.value("finalExtra").toObject().contains("view")) {
            EXPECT_FALSE(results.value("view").toMap().contains("audioUrl"));
        }
    }
}

// The level of what is recorded, while it is recorded.
TEST(ZQCloudSpeechEvaluatorFlow, TheVolumeFollowsTheRecording) {
    Flow f;
    ASSERT_TRUE(f.peer.isRunning());
    // The fixture as it is spoken.
    f.evaluator->setMicrophone([&f]() -> std::unique_ptr<ZQAudioCaptureDevice> {
        auto device = std::make_unique<WavFileSource>(SpeechAudioPeers::fixtureSpeech());
        // Paced playback spreads the audio over its speaking time, so the polling below can catch
        // the level as it changes. The fixture must therefore be shorter than the default limit of
        // waitFor.
        device->setRealTime(true);
        // This factory replaces the one set by the Flow, so it has to fill in source itself.
        f.source = device.get();
        return device;
    });
    EXPECT_EQ(f.evaluator->volume(), 0.0f) << "before the start";
    ASSERT_TRUE(f.evaluator->start(f.options));
    float loudest = 0;
    // The condition doubles as a sampler: each poll checks the upper bound and keeps the highest
    // level seen, until the file has been played.
    ASSERT_TRUE(waitFor([&] {
        EXPECT_LE(f.evaluator->volume(), 1.0f);
        loudest = qMax(loudest, f.evaluator->volume());
        return f.source && f.source->isDrained();
    }));
    EXPECT_GT(loudest, 0.3f) << "the fixture's speech";
    f.evaluator->stop();
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.evaluator->volume(), 0.0f) << "after the recording";
}

// A score whose recording is still to be uploaded when the evaluator goes,
// in the same turn: the upload runs on the process's next reporter, which
// learns the evaluation's service from it.
TEST(ZQCloudSpeechEvaluatorFlow, AnUploadLeftByAnEvaluatorThatWentKeepsItsService) {
    // The view has an address but no urlStatus of 1, so the recording does not count as kept by
    // the service and an upload still follows. The score need not wait for that upload, which
    // gives the evaluator time to go first.
    Flow f(QJsonObject{
        {"stream", QJsonObject{{"finalExtra",
                                QJsonObject{{"scoreId", "q18"},
                                            {"view", QJsonObject{{"audioUrl", "https://cdn.test/x"}}}}}}}});
    ASSERT_TRUE(f.peer.isRunning());
    // Nobody asks for the file's path here, yet the recording must still reach the storage, as the
    // last check shows.
    f.options.wantsAudioPath = false;
    f.evaluator->setHandler([&f] {
        // The reset is posted and not done here, since this handler is called by the very
        // evaluator it would destroy.
        if (f.evaluator->status() == ZQCloudSpeechEvaluator::Succeeded)
            ZQMainThread::post([&f] { f.evaluator.reset(); });
    });
    f.runToTheEnd();
    // finished() is no use here, as it reads the status through an evaluator that is about to go.
    ASSERT_TRUE(waitFor([&] { return !f.evaluator; }));
    ASSERT_TRUE(waitFor([&] { return f.calls("result/save").size() == 1; }));
    for (const char* call : {"zos/getToken", "zos/uploadComplete"})
        EXPECT_EQ(f.calls(call).size(), 1) << call;
    // The user id was set on the configuration of the evaluator that has gone, so finding it in
    // the save shows that the evaluation's data reached the reporter that did the work.
    EXPECT_EQ(f.calls("result/save").first().value("body").toObject().value("userId").toString(),
              QStringLiteral("42"));
    EXPECT_TRUE(f.peer.storageStats().value("stored").toArray().contains("records/q18.wav"));
}

} // namespace
