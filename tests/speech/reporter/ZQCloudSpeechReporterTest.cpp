/*
 * Runs the recording reporter, its device utility and its key chain against fakes, with a scoring
 * service peer that logs the calls it receives. Machine holds the parts a reporter is built from,
 * and the tests read the peer's log to check the order and content of the calls. A recording that
 * succeeds makes three calls: a token request, an upload confirmation and the saving of its
 * result. Work is asynchronous, so the upload tests wait for completions before they judge, and
 * Machine and the peer are created before the reporter that uses them.
 */
#include "speech/reporter/ZQCloudSpeechReporter.h"
#include "FakeReachabilityMonitor.h"
#include "ScoringServicePeer.h"
#include "SpeechUploadsKit.h"
#include "TestSupport.h"
#include "platform/keychain/ZQKeychainSecretStore.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// What one completion delivered. An empty url with no error is also a possible end, so done is the
// one sign that the completion has run.
struct Outcome {
    bool done = false;
    QString url;
    std::optional<ZQCloudServiceError> error;
};

// The returned callback keeps a reference, so the Outcome must live until the completion has run.
// A second call for the same recording fails the test instead of overwriting the first result
// unnoticed.
ZQCloudSpeechUploadFile::Completion into(Outcome& outcome) {
    return [&outcome](const QString& url, const std::optional<ZQCloudServiceError>& error) {
        EXPECT_FALSE(outcome.done) << "one completion per recording";
        outcome = {true, url, error};
    };
}

// The order of the members matters: keyChain is built on secrets, and utility on reachability and
// keyChain, so those must come first. A test declares its Machine before the reporter, which is
// then destroyed while these parts still exist.
struct Machine {
    FakeReachabilityMonitor reachability;
    ZQMemorySecretStore secrets;
    ZQCloudSpeechKeyChain keyChain{secrets};
    ZQCloudSpeechUtility utility{reachability, keyChain};
    SpeechUploadsKit speechUploads;
    QTemporaryDir dir;

    // Starts out online; a test that needs another state reports it afterwards.
    Machine() { reachability.report(ZQReachabilityMonitor::ReachableViaWiFi); }

    // Writes 4000 bytes and returns the full path. The QFile closes as the function returns, so
    // the content is on disk before an upload opens it. The directory is removed with the Machine,
    // which must therefore outlast the uploads.
    QString recording(const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, 'v'));
        return file.fileName();
    }

    // Points both addresses at the peer: the storage base goes in at construction, the service
    // base through setServer.
    std::unique_ptr<ZQCloudSpeechReporter> reporterFor(const ScoringServicePeer& peer) {
        auto reporter = std::make_unique<ZQCloudSpeechReporter>(utility, speechUploads.uploads(),
                                                                QUrl(peer.storageBase()));
        reporter->setServer(peer.base());
        reporter->setUserId(QStringLiteral("42"));
        return reporter;
    }
};

// Turns logged calls into "call:first key", such as "zos/getToken:q17.wav". A call without keys
// gives an empty text after the colon, which is why saving a result shows up as "result/save:".
QStringList callNames(ScoringServicePeer& peer, int count) {
    QStringList names;
    for (const QJsonObject& call : peer.entriesWith("call", count))
        names.append(call.value("call").toString() + ":" +
                     call.value("body").toObject().value("keys").toArray().first().toString());
    return names;
}

TEST(ZQCloudSpeechReporter, RecordingsAreUploadedInOrderAndTheirResultsSaved) {
    Machine m;
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    auto reporter = m.reporterFor(peer);
    Outcome first, second;
    reporter->uploadFile(m.recording("q17.wav"), "app-1", "q17.wav", into(first));
    reporter->uploadFile(m.recording("q18.mp3"), "app-1", "q18.mp3", into(second));
    // Waiting for the second is enough, because recordings are handled in turn and the first has
    // completed by then.
    ASSERT_TRUE(waitFor([&] { return second.done; }, 15000));
    EXPECT_EQ(first.url, QStringLiteral("https://cdn.test/records/q17.wav"));
    EXPECT_FALSE(first.error);
    EXPECT_EQ(second.url, QStringLiteral("https://cdn.test/records/q18.mp3"));

    const QList<QJsonObject> calls = peer.entriesWith("call", 6);
    ASSERT_EQ(calls.size(), 6);
    // The token for q18.mp3 is asked for only after the result of q17.wav was saved, so the two
    // recordings never overlap.
    EXPECT_EQ(callNames(peer, 6), (QStringList{"zos/getToken:q17.wav", "zos/uploadComplete:records/q17.wav",
                                               "result/save:", "zos/getToken:q18.mp3",
                                               "zos/uploadComplete:records/q18.mp3", "result/save:"}));
    const QJsonObject save = calls[2].value("body").toObject();
    // The score id is the file name without its suffix: "q17.wav" gives "q17".
    EXPECT_EQ(save.value("scoreId").toString(), QStringLiteral("q17"));
    EXPECT_EQ(save.value("userId").toString(), QStringLiteral("42"));
    EXPECT_EQ(save.value("audioUrl").toString(), QStringLiteral("https://cdn.test/records/q17.wav"));
    // Pairs are joined by "&" and their values percent-encoded, so "N/A" arrives as "N%2FA".
    // Splitting first compares whole pairs and leaves their order free.
    const QString device = save.value("deviceInfo").toString();
    for (const char* pair : {"net=Wifi", "tn=10000i", "sdk=0.2.3", "os=i", "apn=N%2FA"})
        EXPECT_TRUE(device.split('&').contains(QLatin1String(pair)))
            << pair << " in " << device.toStdString();
    EXPECT_FALSE(calls[0].value("body").toObject().value("requestToken").toString().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !reporter->isUploading(); }));
}

// A recording that fails at any step ends with its completion, and those
// queued behind it go on without waiting for another upload.
TEST(ZQCloudSpeechReporter, AFailedRecordingHoldsUpNoneBehindIt) {
    // responses replaces the peer's answers by call name. An errorCode of nullopt means the
    // completion brings an empty url and no error at all.
    struct Case {
        const char* name;
        QJsonObject responses;
        QString firstName;
        std::optional<qint64> errorCode;
        QString description;
    };
    // Wraps a single answer in the list the peer expects for a call. It is meant for the first
    // recording; b.wav makes the same call later and must succeed.
    auto answer = [](const QJsonObject& json) { return QJsonArray{QJsonObject{{"json", json}}}; };
    // A refusal with a msg passes that text on, as "M" does; the refused confirmation has none,
    // and the description is then "上传失败". The storage case scripts no answers, so its failure
    // comes from the file name alone.
    const QList<Case> cases = {
        {"token refused", {{"zos/getToken", answer({{"code", 20001}, {"msg", "M"}})}}, "a.wav", 20001, "M"},
        {"token without the key",
         {{"zos/getToken", answer({{"code", 10000}, {"data", QJsonObject{{"accessToken", "h.e30.s"}}}})}},
         "a.wav",
         std::nullopt,
         {}},
        {"token data no object",
         {{"zos/getToken", answer({{"code", 10000}, {"data", "text"}})}},
         "a.wav",
         std::nullopt,
         {}},
        {"storage refuses", {}, "fail-storage.wav", std::nullopt, {}},
        {"confirmation refused",
         {{"zos/uploadComplete", answer({{"code", 20002}})}},
         "a.wav",
         20002,
         "上传失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Machine and peer for each case, so no scripted answer or logged call carries over.
        Machine m;
        ScoringServicePeer peer({{"responses", c.responses}});
        ASSERT_TRUE(peer.isRunning());
        auto reporter = m.reporterFor(peer);
        Outcome failed, next;
        reporter->uploadFile(m.recording(c.firstName), "app-1", c.firstName, into(failed));
        reporter->uploadFile(m.recording("b.wav"), "app-1", "b.wav", into(next));
        // Only the second recording is waited for. If the failed one blocked the queue, this would
        // time out.
        ASSERT_TRUE(waitFor([&] { return next.done; }, 15000));
        EXPECT_TRUE(failed.done);
        EXPECT_TRUE(failed.url.isEmpty());
        // Checks that an error is present or absent as expected; the code and text are compared
        // only when both sides have one.
        EXPECT_EQ(failed.error.has_value(), c.errorCode.has_value());
        if (failed.error && c.errorCode) {
            EXPECT_EQ(failed.error->code, *c.errorCode);
            EXPECT_EQ(failed.error->description, c.description);
        }
        EXPECT_EQ(next.url, QStringLiteral("https://cdn.test/records/b.wav"));
    }
}

TEST(ZQCloudSpeechReporter, OnlyNetworkAndResultFailuresAreReported) {
    Machine m;
    // The fake state does not stop the reports from reaching the peer; it shows up in their device
    // info below.
    m.reachability.report(ZQReachabilityMonitor::NotReachable);
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    auto reporter = m.reporterFor(peer);
    for (const char* code : {"1104", "1105", "1103", "1106", "20001", "1200", "1000"})
        reporter->reportError(ZQCloudSpeechError::errorWithCode(code), "app-1");
    const QList<QJsonObject> reports = peer.entriesWith("call", 3);
    // A span in which no further report may come.
    QTest::qWait(200);
    // Seven codes went in, and still only three reports are there after the pause. Counting
    // straight after the third arrived could miss a late one.
    ASSERT_EQ(peer.entriesWith("call").size(), 3);
    const std::pair<int, QString> expected[] = {
        {50001, "网络超时"}, {50002, "服务异常"}, {50003, "服务端返回结果无法处理"}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject body = reports[i].value("body").toObject();
        EXPECT_EQ(reports[i].value("call").toString(), QStringLiteral("abnormal/report"));
        EXPECT_EQ(body.value("appId").toString(), QStringLiteral("app-1"));
        EXPECT_EQ(body.value("type").toInt(), 1);
        EXPECT_EQ(body.value("code").toInt(), expected[i].first);
        // The description is JSON written as text inside the JSON body, so it has to be parsed a
        // second time.
        const QJsonObject description =
            QJsonDocument::fromJson(body.value("description").toString().toUtf8()).object();
        EXPECT_EQ(description.value("message").toString(), expected[i].second);
        EXPECT_EQ(description.value("serverVersion").toString(), QStringLiteral("v2"));
        // Thirteen digits, as milliseconds since 1970 have; a time in seconds would have ten and
        // fail.
        EXPECT_TRUE(QRegularExpression("^[0-9]{13}$").match(description.value("time").toString()).hasMatch());
        // The space in "no network" is percent-encoded like other values in the device info.
        EXPECT_TRUE(description.value("deviceInfo").toString().split('&').contains("net=no%20network"));
    }
}

// Dropping an evaluator discards the process's reporter: the next one is new,
// while the old one still uploads and saves what it has queued, then goes.
TEST(ZQCloudSpeechReporter, ADiscardedReporterFinishesItsQueueThenGoes) {
    Machine m;
    ScoringServicePeer peer({{"holdMs", 600}});
    ASSERT_TRUE(peer.isRunning());
    // The holder calls this whenever it needs a reporter, so it runs a second time once the first
    // one has been discarded.
    ZQCloudSpeechReporterHolder holder([&] {
        auto* reporter =
            new ZQCloudSpeechReporter(m.utility, m.speechUploads.uploads(), QUrl(peer.storageBase()));
        reporter->setServer(peer.base());
        return reporter;
    });
    auto configuration =
        std::make_shared<ZQCloudSpeechConfiguration>([] { return QStringLiteral("device"); });
    auto evaluator = ZQCloudSpeechEvaluator::evaluatorWithConfiguration(configuration, {}, &holder);
    // A QPointer turns null when its object is deleted, which lets the test see the old reporter
    // go without keeping it alive.
    QPointer<ZQCloudSpeechReporter> old = &holder.sharedInstance();
    Outcome first, second;
    old->uploadFile(m.recording("a.wav"), "app-1", "a.wav", into(first));
    old->uploadFile(m.recording("b.wav"), "app-1", "b.wav", into(second));
    // A single call so far means the first recording is under way and the second still queued, so
    // the reporter is discarded with work left.
    ASSERT_EQ(peer.entriesWith("call").size(), 1);

    evaluator.reset();
    // current only looks, while sharedInstance creates a reporter when there is none; asking in
    // the other order would find the new one.
    EXPECT_EQ(holder.current(), nullptr);
    // Compared while the old reporter is still at work. Once it is gone, data() returns null and
    // the check would pass whatever the holder did.
    EXPECT_NE(&holder.sharedInstance(), old.data());
    ASSERT_TRUE(waitFor([&] { return second.done; }, 15000));
    EXPECT_EQ(first.url, QStringLiteral("https://cdn.test/records/a.wav"));
    EXPECT_EQ(second.url, QStringLiteral("https://cdn.test/records/b.wav"));
    // Deletion comes after the last completion, so it needs a wait of its own.
    EXPECT_TRUE(waitFor([&] { return old.isNull(); }));
    EXPECT_EQ(peer.entriesWith("call", 6).size(), 6) << "both results were saved";
}

TEST(ZQCloudSpeechUtility, TheDeviceIdIsKeptInTheSecretStore) {
    Machine m;
    // The first call makes the id: a UUID in lower case without braces. The next call must return
    // the same one, and the key chain must hold it under DeviceIdKey.
    const QString id = m.utility.uuidForDevice();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(m.utility.uuidForDevice(), id);
    EXPECT_EQ(m.keyChain.stringForKey(ZQCloudSpeechUtility::DeviceIdKey), id);
}

TEST(ZQCloudSpeechUtility, NetworkTypeFollowsReachability) {
    Machine m;
    // Mobile data also counts as "Wifi", and a state not yet determined counts as no network.
    // checkNetwork must be true in exactly the cases named "Wifi".
    for (const auto& [status, type] :
         {std::pair<int, QString>{ZQReachabilityMonitor::ReachableViaWiFi, "Wifi"},
          {ZQReachabilityMonitor::ReachableViaWWAN, "Wifi"},
          {ZQReachabilityMonitor::NotReachable, "no network"},
          {ZQReachabilityMonitor::NotDetermined, "no network"}}) {
        m.reachability.report(status);
        EXPECT_EQ(m.utility.netconnType(), type) << status;
        EXPECT_EQ(m.utility.checkNetwork(), type == "Wifi");
    }
}

TEST(ZQCloudSpeechKeyChain, ItemsHoldBytesAndTexts) {
    ZQMemorySecretStore secrets;
    ZQCloudSpeechKeyChain keyChain(secrets);
    // The length is given because the zero byte would otherwise end the literal after one byte.
    // These bytes are not valid UTF-8 either, so a detour through text would change them.
    const QByteArray bytes("\xff\x00\xfe", 3);
    EXPECT_TRUE(keyChain.setData(bytes, "raw"));
    EXPECT_EQ(keyChain.dataForKey("raw"), bytes);
    EXPECT_TRUE(keyChain.setString(QStringLiteral("设备"), "text"));
    EXPECT_EQ(keyChain.stringForKey("text"), QStringLiteral("设备"));
    EXPECT_TRUE(keyChain.hasValueForKey("text"));
    EXPECT_TRUE(keyChain.deleteEntryForKey("text"));
    EXPECT_FALSE(keyChain.hasValueForKey("text"));
    // Setting no data removes the entry and counts as success.
    EXPECT_TRUE(keyChain.setData(std::nullopt, "raw"));
    EXPECT_FALSE(keyChain.dataForKey("raw"));
    // A null key is refused by writing, deleting and looking up alike.
    EXPECT_FALSE(keyChain.setString("x", QString()));
    EXPECT_FALSE(keyChain.deleteEntryForKey(QString()));
    EXPECT_FALSE(keyChain.hasValueForKey(QString()));
}

// A write the store does not keep is reported: the desktop's store without a
// secret service keeps the device id for the run only. The id is the same
// all run long, and a new one is made at the next start.
TEST(ZQCloudSpeechKeyChain, AWriteTheStoreDoesNotKeepFails) {
    QTemporaryDir home;
    // An unset variable and an empty one both read as empty bytes, so whether it was set is
    // remembered separately for the restore at the end.
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Names a socket that does not exist in the fresh directory, so no secret service can be
    // reached. This has to happen before a store is created.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus").toLocal8Bit());
    FakeReachabilityMonitor reachability;
    // Stores are given as functions so that each is built inside the loop, under the changed
    // environment.
    const struct {
        const char* name;
        std::function<std::unique_ptr<ZQSecretStore>()> store;
        bool kept;
    } cases[] = {
        {"without secret service",
         [] { return std::make_unique<ZQKeychainSecretStore>(QStringLiteral("TandeoSpeechTest"), 2000); },
         false},
        {"in a store that keeps it", [] { return std::make_unique<ZQMemorySecretStore>(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the key chain and the utility, which work on it and are destroyed first.
        const std::unique_ptr<ZQSecretStore> secrets = c.store();
        ZQCloudSpeechKeyChain keyChain(*secrets);
        // The return value must tell whether the store kept the entry, for texts and for raw
        // bytes.
        EXPECT_EQ(keyChain.setString(QStringLiteral("id-1"), QStringLiteral("device")), c.kept);
        EXPECT_EQ(keyChain.setData(QByteArray("\x01\x02", 2), QStringLiteral("raw")), c.kept);
        ZQCloudSpeechUtility utility(reachability, keyChain);
        const QString id = utility.uuidForDevice();
        // 32 hex digits and 4 hyphens. Even where the writes above failed, the second call must
        // return this id and not make another.
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(utility.uuidForDevice(), id);
    }
    // The environment belongs to the whole process, so tests that run later must find it as it
    // was.
    if (hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
