// The live business's speech scoring end to end: the local platform's
// courseware page in the real browser sends "voiceEvalua" through the fake
// window's bridge; the evaluator records the fixture file instead of a
// microphone and streams it to the scoring service's stand-in; the media
// adapter notes its calls.
#include "ClassRoomTestSupport.h"
#include "FakeClassroomWindow.h"
#include "LocalPlatform.h"
#include "ScoringServicePeer.h"
#include "SpeechAudioPeers.h"
#include "SpeechUploadsKit.h"
#include "TestSupport.h"
#include "WavFileSource.h"
#include "classroom/business/ZQLiveKitBusinessServices.h"
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

using TestSupport::waitFor;

// The two user ids of the room. The teacher's 1001 is written out again inside the two mute
// strings below, so a change here has to be carried over there by hand.
constexpr quint64 kTeacher = 1001;
constexpr quint64 kStudent = 2002;
constexpr const char* kAppId = "0123456789abcdef0123456789abcdef";
// Call texts exactly as the recording media adapter logs them: the middle number is the muted
// user, here the teacher, and the last is 1 to silence and 0 to let sound through again. The tests
// compare whole strings, so any change in the log's format breaks them.
const QString kMuteTeacher = QStringLiteral("muteRemoteStream(2,1001,1)");
const QString kUnmuteTeacher = QStringLiteral("muteRemoteStream(2,1001,0)");

// A question as the courseware asks it: the detector ends the recording.
QJsonObject question(const QString& questionId, const QString& refText, qint64 receiveTimeout = 0) {
    // Only receiveTimeout varies between callers. It comes back as maxRecordDuration in the
    // evaluator's options, so the 15 of the second question is read as 15.0f, while the default 0
    // is passed on as it is.
    return {
        {"action", "start"}, {"refText", refText}, {"questionId", questionId},         {"evalMode", 0},
        {"rank", 100},       {"textMode", 0},      {"receiveTimeout", receiveTimeout}, {"vadSensivity", 0.3},
        {"minTime", 0},      {"openVad", true}};
}

// Each test calls enter() once, then sends requests with ask() and judges three records: the
// callbacks the page received, the mutes logged by the adapter, and the number of capture devices
// made. The raw pointers to profile, page and bridge are owned here and freed in TearDown; kit is
// only a look at an object the business owns.
class SpeechBrowser : public ::testing::Test {
protected:
    // The order follows who uses whom. The window goes first because it holds the event center and
    // the speech services, which carry a bare pointer to the reporter holder. The center was built
    // on the bridge and the bridge on the page, and Qt requires a web page to be gone before its
    // profile. Pointers still null after an early failure in enter() are harmless to delete.
    void TearDown() override {
        window.reset();
        center.reset();
        delete bridge;
        delete page;
        delete profile;
        reporters.reset();
    }

    // The page of user `self` in the room of the teacher and the student,
    // against a scoring service that behaves as configured.
    void enter(quint64 self, const QJsonObject& service = {}) {
        // The user id alone decides the role, both for the login here and for the roster sent to
        // the page further down; any id other than kTeacher enters as a student.
        const bool teacher = self == kTeacher;
        env.login(self, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        room.classroom.setClassroomId(QStringLiteral("room-5"));
        reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
        // The peer has to run before the reporters and the settings are made, because its storage
        // address and its base address go into them.
        peer = std::make_unique<ScoringServicePeer>(service);
        ASSERT_TRUE(peer->isRunning());
        const QString storage = peer->storageBase();
        // The factory captures the storage address by value but reaches utility and speechUploads
        // through the fixture. Both are declared before reporters, so they outlive it even without
        // TearDown.
        reporters = std::make_unique<ZQCloudSpeechReporterHolder>([this, storage] {
            return new ZQCloudSpeechReporter(utility, speechUploads.uploads(), QUrl(storage));
        });
        ASSERT_TRUE(platform.start());
        // The speech server and app id are added to the platform's own overrides and installed in
        // one go, before the page, the bridge and the window are created. The settings object must
        // stay a member: its scope is what keeps the values in force during the test.
        QVariantMap overrides = platform.settingsOverrides();
        overrides.insert("speech/server", peer->base());
        overrides.insert("speech/appId", kAppId);
        settings = std::make_unique<TestSupport::ScopedSettings>(overrides);

        profile = new QWebEngineProfile();
        page = new ZQWebPage(profile);
        bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, TestSupport::platformPagesOnly());
        center = std::make_shared<ZQJSEventCenter>(bridge);
        // These callables hand the window its services when it asks for them. They capture the
        // fixture, so what they build lands in the fixture's records.
        FakeClassroomWindow::Services wiring{
            [this] {
                ZQLiveKitBusinessServices services{
                    env.user,
                    room.classroom,
                    env.qos,
                    env.notifications,
                    [this](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
                        // The business receives the shared ownership and the fixture keeps a bare
                        // pointer to read the log. A later call would make kit point at the newest
                        // adapter.
                        auto made = std::make_shared<RecordingNativeLiveKit>(
                            line.myselfId, line.sdkType, room.qosServices(), env.notifications);
                        kit = made.get();
                        return made;
                    },
                    tiles,
                    layouts,
                    room.audioPlaySwitch};
                // The device factory replaces the microphone with a source that plays the fixture
                // file. Counting its calls tells the tests how many recordings were really begun,
                // even where the page hears nothing about a start.
                services.speech = ZQLiveKitSpeechServices{
                    reporters.get(), [] { return QStringLiteral("device-7"); },
                    [this]() -> std::unique_ptr<ZQAudioCaptureDevice> {
                        ++microphones;
                        return std::make_unique<WavFileSource>(SpeechAudioPeers::fixtureSpeech());
                    }};
                return services;
            },
            [this] {
                return ZQRoomBusinessServices{room.classroom,           env.user,           env.qos,
                                              env.notifications,        env.route,          env.preClassTest,
                                              [] { return QString(); }, room.roomInfoTimers};
            },
            room.chooseEp,
            env.qos,
            {},
            env.sender};
        window = std::make_unique<FakeClassroomWindow>(center, std::move(wiring), "room-5", "token");
        window->setUp();
        // The page is loaded only after setUp(), so the window is in place when the courseware
        // starts talking. The page's own "ready" result, not the end of loading, marks the moment
        // from which events can be sent.
        page->load(QUrl(platform.pageUrl("courseware.html")));
        ASSERT_TRUE(waitFor([&] { return results().value("ready").toBool(); }, 20000));

        // Roles are written as 1 for the teacher and 2 for a student. The room always lists both
        // users, whoever is logged in, so that a student's page has a teacher to silence.
        const QJsonObject roster{
            {"roomid", "speech-room"},
            {"userid", QString::number(self)},
            {"role", teacher ? 1 : 2},
            {"teacher", QJsonObject{{"id", QString::number(kTeacher)}, {"role", 1}}},
            {"students", QJsonArray{QJsonObject{{"id", QString::number(kStudent)}, {"role", 2}}}},
            {"videoLine", QJsonObject{{"appid", kAppId}, {"sdkType", "AGORA"}, {"agoraToken", "t"}}}};
        ask("enterNativeRoom", roster);
        // Both conditions are needed: the window must have noted the entry and the adapter must
        // exist before it is used. Taking the calls out afterwards drops what entering itself
        // logged, so the exact comparisons in the tests see only what speech requests cause.
        ASSERT_TRUE(waitFor([&] { return window->entered.size() == 1 && kit; }));
        kit->takeCalls();
    }

    QJsonValue evaluate(const QString& script) { return TestSupport::evaluateJson(page, script); }
    QJsonObject results() { return TestSupport::pageResults(page); }
    void ask(const QString& name, const QJsonValue& data) { TestSupport::askPage(page, name, data); }
    // The "voiceEvaluaCallBack"s the page got.
    QList<QJsonObject> callbacks() {
        QList<QJsonObject> list;
        for (const QJsonValue& data :
             TestSupport::receivedEvents(results(), QStringLiteral("voiceEvaluaCallBack")))
            list.append(data.toObject());
        return list;
    }
    QList<int> codes() {
        QList<int> list;
        for (const QJsonObject& callback : callbacks())
            list.append(callback.value("code").toInt());
        return list;
    }
    // Waits for a callback with the code after the first `skip` ones.
    std::optional<QJsonObject> awaitCode(int code, qsizetype skip = 0, int timeoutMs = 20000) {
        std::optional<QJsonObject> found;
        waitFor(
            [&] {
                const QList<QJsonObject> list = callbacks();
                for (qsizetype i = skip; i < list.size(); ++i)
                    if (list[i].value("code").toInt() == code)
                        found = list[i];
                return bool(found);
            },
            timeoutMs);
        return found;
    }
    // Null as long as the window's live business has no speech part, so a caller that may run
    // before the first start has to check it.
    ZQCloudSpeechEvaluator* evaluator() {
        return window->live().speech() ? window->live().speech()->speechEvaluator() : nullptr;
    }
    // The adapter's remote mutes.
    QStringList calls() {
        return kit ? kit->calls.filter(QStringLiteral("muteRemoteStream")) : QStringList();
    }

    // Declaration order matters here: room takes env, keyChain takes secrets, and utility takes
    // reachability and keyChain, each by the time it is constructed. Moving a member above one it
    // refers to would hand it an object not yet built.
    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    RecordingVideoModeFactory tiles;
    RecordingVideoLayouts layouts;
    FakeReachabilityMonitor reachability;
    ZQMemorySecretStore secrets;
    ZQCloudSpeechKeyChain keyChain{secrets};
    ZQCloudSpeechUtility utility{reachability, keyChain};
    SpeechUploadsKit speechUploads;
    std::unique_ptr<ScoringServicePeer> peer;
    std::unique_ptr<ZQCloudSpeechReporterHolder> reporters;
    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QWebEngineProfile* profile = nullptr;
    ZQWebPage* page = nullptr;
    ZQWebViewJavascriptBridge* bridge = nullptr;
    std::shared_ptr<ZQJSEventCenter> center;
    std::unique_ptr<FakeClassroomWindow> window;
    RecordingNativeLiveKit* kit = nullptr;
    int microphones = 0;
};

TEST_F(SpeechBrowser, AStudentsAnswerIsScoredWithTheTeacherSilencedMeanwhile) {
    enter(kStudent);
    // The live business takes the speech event after its own.
    const QStringList names = bridge->eventNames();
    ASSERT_TRUE(names.contains("voiceEvalua"));
    // The position is checked as well as the presence: the speech event must come directly after
    // "lockVideo" in the order of registration.
    EXPECT_EQ(names.indexOf("voiceEvalua"), names.indexOf("lockVideo") + 1);

    ask("voiceEvalua", question("q1", "I know the place very well"));
    ASSERT_TRUE(waitFor([&] { return calls().contains(kMuteTeacher); }));
    const std::optional<QJsonObject> scored = awaitCode(7);
    ASSERT_TRUE(scored);
    // The whole list is compared, so a repeated or additional callback fails the test just as a
    // missing one does.
    EXPECT_EQ(codes(), (QList<int>{2, 3, 7}));
    EXPECT_EQ(scored->value("refText"), "I know the place very well");
    EXPECT_EQ(scored->value("questionId"), "q1");
    const QJsonObject result = scored->value("result").toObject();
    EXPECT_EQ(result.value("overall").toInt(), 88);
    // The result is checked against the evaluator's live state, which still belongs to this
    // question. The id starts with the user's id and a bar, here "2002|".
    EXPECT_EQ(result.value("trackId").toString(), evaluator()->configuration()->trackId());
    EXPECT_TRUE(result.value("trackId").toString().startsWith("2002|"));
    EXPECT_EQ(result.value("wavPath").toString(), evaluator()->currentFilePath());
    EXPECT_TRUE(result.value("wavPath").toString().endsWith(".wav"));
    EXPECT_EQ(result.value("view").toObject().value("urlStatus").toInt(), 1);
    EXPECT_TRUE(result.value("view").toObject().value("audioUrl").toString().startsWith("https://cdn.test/"));
    // Read without waiting: by the time the page has code 7, the teacher must already be audible
    // again, after exactly one mute and one unmute.
    EXPECT_EQ(calls(), (QStringList{kMuteTeacher, kUnmuteTeacher}));

    // The init package carried the options of the business and the request.
    const QJsonObject init = peer->entriesWith("package").first().value("package").toObject();
    EXPECT_EQ(init.value("method"), "init");
    EXPECT_EQ(init.value("appId"), kAppId);

    // The next question reuses the evaluator with the new request's values.
    ZQCloudSpeechEvaluator* first = evaluator();
    const QString trackId = first->configuration()->trackId();
    ask("voiceEvalua", question("q2", "Second answer", 15));
    // The first question left three callbacks, hence the skip of 3.
    const std::optional<QJsonObject> second = awaitCode(7, 3);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value("questionId"), "q2");
    EXPECT_EQ(second->value("refText"), "Second answer");
    EXPECT_EQ(evaluator(), first);
    // The evaluator object is the same but its track id must be new, otherwise two answers would
    // share one id.
    EXPECT_NE(evaluator()->configuration()->trackId(), trackId);
    EXPECT_EQ(evaluator()->configuration()->userId(), QString::number(kStudent));
    const ZQCloudSpeechOptions& options = evaluator()->options();
    EXPECT_EQ(options.maxRecordDuration, 15.0f);
    EXPECT_EQ(options.refText, "Second answer");
    EXPECT_TRUE(options.wantsAudioPath);
    EXPECT_EQ(options.audioFormat, 0);
    // Reusing the evaluator does not reuse the capture device; one is made for each of the two
    // recordings.
    EXPECT_EQ(microphones, 2);
    EXPECT_EQ(calls(), (QStringList{kMuteTeacher, kUnmuteTeacher, kMuteTeacher, kUnmuteTeacher}));
}

TEST_F(SpeechBrowser, ATeachersMachineScoresWithoutSilencingAnybody) {
    enter(kTeacher);
    ask("voiceEvalua", question("q1", "I know the place very well"));
    ASSERT_TRUE(awaitCode(7));
    EXPECT_EQ(codes(), (QList<int>{2, 3, 7}));
    // Stopping is also tried, because for a student this is a path that touches the teacher's
    // sound. On the teacher's own machine neither the start nor the stop may log a mute.
    ask("voiceEvalua", QJsonObject{{"action", "stop"}});
    // A span in which nobody may be muted.
    QTest::qWait(200);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(SpeechBrowser, AFailureKeepsTheTeacherSilentUntilThePageStops) {
    enter(kStudent, QJsonObject{{"stream", QJsonObject{{"finalReply", QJsonArray{"42003", "bad"}}}}});
    ask("voiceEvalua", question("q1", "I know the place very well"));
    const std::optional<QJsonObject> failed = awaitCode(6);
    ASSERT_TRUE(failed);
    EXPECT_EQ(codes(), (QList<int>{2, 3, 6}));
    EXPECT_EQ(failed->value("questionId"), "q1");
    // A failure still names its question, so the page can tell which one it was, but carries no
    // result object.
    EXPECT_FALSE(failed->contains("result"));
    // A span in which the teacher may not be unmuted.
    QTest::qWait(200);
    EXPECT_EQ(calls(), QStringList{kMuteTeacher});

    ask("voiceEvalua", QJsonObject{{"action", "stop"}});
    // Only the page's stop gives the teacher back. Compare the scored case, where the unmute comes
    // without any request.
    ASSERT_TRUE(waitFor([&] { return calls().contains(kUnmuteTeacher); }));
    EXPECT_EQ(codes(), (QList<int>{2, 3, 6})) << "a stop after the failure reports nothing";
}

TEST_F(SpeechBrowser, AStartRefusedWhileTheRecordingUploadsKeepsTheEarlierQuestion) {
    // Storage holds the upload, so the first score waits in status 3.
    enter(kStudent, QJsonObject{{"holdMs", 2000}});
    ask("voiceEvalua", question("q1", "I know the place very well"));
    ASSERT_TRUE(awaitCode(3));
    // Code 3 alone does not show that the upload has begun. Seeing the token request at the peer,
    // and then the Processing status, makes sure the second start arrives while the first answer
    // is still held back.
    ASSERT_TRUE(waitFor([&] { return !peer->calls("zos/getToken").isEmpty(); })) << "the upload is under way";
    ASSERT_EQ(evaluator()->status(), ZQCloudSpeechEvaluator::Processing);

    ask("voiceEvalua", question("q2", "Another question"));
    const std::optional<QJsonObject> scored = awaitCode(7);
    ASSERT_TRUE(scored);
    EXPECT_EQ(codes(), (QList<int>{2, 3, 7})) << "the refused start reports nothing";
    // The final callback must carry q1's id and text. Had the refused request overwritten them,
    // the score would be booked to a question nobody answered.
    EXPECT_EQ(scored->value("questionId"), "q1");
    EXPECT_EQ(scored->value("refText"), "I know the place very well");
    // No second capture device was made, so the refusal came before any recording was set up.
    EXPECT_EQ(microphones, 1);
    EXPECT_EQ(window->live().speech()->evaluaEvent(), nullptr);
    EXPECT_EQ(calls().last(), kUnmuteTeacher);
}

TEST_F(SpeechBrowser, BadRequestsNeitherCrashNorLeaveARecordingBehind) {
    enter(kStudent);
    // staysRecording only switches on the check that recording still runs after a second. False
    // claims nothing about the state, since with the detector on the recording may end by itself.
    struct Case {
        const char* name;
        QJsonValue request;
        bool records;            // whether it starts a recording
        bool staysRecording;     // without the detector, until the page stops it
        float maxRecordDuration; // what the options hold
    };
    // The time limit is expected to reach the options unaltered, -5 included, while text in its
    // place becomes 0. For the huge limit, 4294968 s are 4294968000 ms; cut to 32 bits that would
    // leave 704 ms, which the one-second wait below would expose as a recording ended too soon.
    const QList<Case> cases{
        {"nothing but the action", QJsonObject{{"action", "start"}}, true, true, 0},
        {"wrongly typed fields",
         QJsonObject{{"action", "start"},
                     {"refText", 5},
                     {"questionId", QJsonArray{1}},
                     {"rank", "high"},
                     {"receiveTimeout", "abc"},
                     {"vadSensivity", QJsonObject{}},
                     {"openVad", "yes"}},
         true, false, 0},
        {"negative time limit", QJsonObject{{"action", "start"}, {"receiveTimeout", -5}}, true, true, -5},
        // 4294968 s are more int milliseconds than Qt's timers hold.
        {"huge time limit", QJsonObject{{"action", "start"}, {"receiveTimeout", 4294968}}, true, true,
         4294968},
        {"not a number",
         QJsonObject{{"action", "start"}, {"vadSensivity", "NaN"}, {"minTime", "NaN"}, {"openVad", true}},
         true, false, 0},
        {"action of another type", QJsonObject{{"action", 1}}, false, false, 0},
        {"no object", QJsonValue(QJsonArray{"start"}), false, false, 0},
    };
    // The cases run one after another on the same page and evaluator. Each must therefore end with
    // its recording finished, or the next start could be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Callbacks of earlier cases stay in the list, so each case looks only past this count.
        const qsizetype before = callbacks().size();
        ask("voiceEvalua", c.request);
        if (!c.records) {
            // A span in which nothing may be recorded.
            QTest::qWait(300);
            EXPECT_EQ(callbacks().size(), before) << "taken as a stop";
            // A missing evaluator is as good as an idle one here, because neither is recording.
            EXPECT_TRUE(!evaluator() || evaluator()->status() != ZQCloudSpeechEvaluator::Recording);
            continue;
        }
        ASSERT_TRUE(awaitCode(2, before));
        // A span in which the recording must go on.
        QTest::qWait(1000);
        if (c.staysRecording) {
            ASSERT_EQ(evaluator()->status(), ZQCloudSpeechEvaluator::Recording)
                << "still recording after 1 s";
        }
        EXPECT_EQ(evaluator()->options().maxRecordDuration, c.maxRecordDuration);
        // An action the page does not know stops it, as "stop" does.
        ask("voiceEvalua", QJsonObject{{"action", "finish"}});
        ASSERT_TRUE(awaitCode(7, before));
        // The teacher must be audible again before the next case begins, whatever the request
        // looked like.
        EXPECT_EQ(calls().last(), kUnmuteTeacher);
    }
}

} // namespace
