// The Agora session over the local engine: the engine's reports become the
// session's events and records on the main thread, a second engine in the
// channel is seen joining, muting, speaking and leaving, devices are chosen
// by id, the camera watchdog fires when no picture comes, and the
// statistics follow what is sent.
#include "media/agora/ZQAgoraLiveKit.h"
#include "ManualTimerSource.h"
#include "MediaTestSupport.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "media/agora/ZQMAgoraLiveKit.h"
#include "media/logs/ZQAgoraLogManager.h"
#include "media/sdk/ZQLiveSDKUtils.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/settings/ZQSettings.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

// The first 12 hex digits of a random UUID make a new channel name on each call, so engines of one
// test or table case do not meet those of another.
QString freshChannel() {
    return QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The thread has to be noted while the event is being delivered; it can't be found out later from
// the stored event.
struct Received {
    ZQLiveKitEvent event;
    bool onMainThread;
};

class AgoraLiveKitTest : public ::testing::Test {
protected:
    ~AgoraLiveKitTest() override {
        // The session must go first, while the engine and the lists its handler appends to still
        // exist. Left to member destruction, received and history would be gone before kit, as
        // they are declared after it, and the engine would be destroyed under a live session.
        kit.reset();
        media.env.rtcEngines.destroyAgoraEngine();
    }

    // Builds a session of the given class for user 4242 and puts it in kit, replacing an earlier
    // one. The earlier session is destroyed only at the final move, after the new one has its
    // handler. Events already received stay in the lists, so a test that makes several sessions
    // clears them itself.
    template <class Kit = ZQAgoraLiveKit>
    Kit& makeKit(const QString& channel, ZQBaseLiveKitOptions options = {5000, 30000},
                 ZQTimerSource& timers = ZQTimerSource::system()) {
        ZQAgoraLiveKitServices services{
            media.services(), media.env.notifications, logs,  media.env.rtcEngines,
            options,          {300, 400, 300},         timers};
        auto made = std::make_unique<Kit>(QStringLiteral("token"), channel, 4242, 0, services);
        made->setEventHandler([this](const ZQLiveKitEvent& event) {
            received.append({event, ZQMainThread::isMainThread()});
            // Tests clear received between steps but leave history alone, which lets last() find a
            // payload from a step whose events were already cleared.
            history.append(event);
        });
        Kit& ref = *made;
        kit = std::move(made);
        return ref;
    }
    void load(const QString& appId = QStringLiteral("0123456789abcdef0123456789abcdef")) {
        // A start value of -99 tells a callback that did not run from one that reported 0. The
        // check follows at once, so loadLiveKit has to call back before it returns.
        qint64 loaded = -99;
        kit->loadLiveKit(appId, [&](qint64 code) { loaded = code; });
        ASSERT_EQ(loaded, 0);
    }

    QList<quint64> codes() const {
        QList<quint64> list;
        for (const Received& r : received)
            list.append(r.event.eventType);
        return list;
    }
    // The latest event of the code in the whole test.
    std::optional<ZQLiveKitEvent> last(quint64 code) const {
        for (auto it = history.crbegin(); it != history.crend(); ++it) {
            if (it->eventType == code)
                return *it;
        }
        return std::nullopt;
    }
    // Looks at received, not history, so a code that arrived earlier and was not cleared satisfies
    // the wait immediately. Clear received first when a new occurrence is meant.
    bool waitForCode(quint64 code) {
        return TestSupport::waitFor([&] { return codes().contains(code); });
    }
    // The engine records of the session as "NAME" or "NAME {extra}".
    QStringList records() const {
        QStringList list;
        for (const ZQQosEventPtr& record : media.env.qos.events()) {
            if (!record)
                continue;
            // QJsonObject keeps its keys sorted, so the compact text has a fixed order that tests
            // can compare: a record with uid 77 and code 1 reads {"code":1,"uid":77}. A record
            // without an extra object gives its bare name.
            const QJsonValue extra = record->params.value(QStringLiteral("extra"));
            list.append(
                extra.isObject()
                    ? record->subEvent() + u' ' +
                          QString::fromUtf8(QJsonDocument(extra.toObject()).toJson(QJsonDocument::Compact))
                    : record->subEvent());
        }
        return list;
    }
    // Runs an engine report on a thread of its own, as the engine does.
    void fromEngine(const std::function<void(ZQAgoraRtcEngineDelegate&)>& report) {
        // The join means the report call has returned, not that its events were delivered. Those
        // are handed to the main thread, so callers run takeReports() before they look at the
        // results.
        ZQAgoraRtcEngineDelegate& engineSide = *kit;
        std::thread engine([&] { report(engineSide); });
        engine.join();
    }
    // The engine's reports so far have been handed to the main thread and handled.
    static void takeReports() { ASSERT_TRUE(TestSupport::waitForQueuedCalls()); }

    MediaTestServices media;
    // Must stay above logs, whose initializer reads the folder's path.
    QTemporaryDir logFolder;
    ZQAgoraLogManager logs{logFolder.path(), [] { return qint64(1700000000000); }};
    std::unique_ptr<ZQAgoraLiveKit> kit;
    QList<Received> received;
    QList<ZQLiveKitEvent> history;
};

TEST_F(AgoraLiveKitTest, EngineErrorsBecomeTheirEventsAndARecord) {
    struct Case {
        qint64 engineCode;
        QList<quint64> codes;
    };
    const Case cases[] = {
        {0, {}},
        {10, {ZQLiveKitEvent::JoinFailed}},
        {1018, {ZQLiveKitEvent::MicrophoneError}},
        {1501, {ZQLiveKitEvent::CameraError}},
        {9, {ZQLiveKitEvent::EngineError}},
    };
    makeKit(freshChannel());
    // One session serves all the cases, so both the events and the records are cleared before each
    // report. Code 0 leaves neither behind; the other codes leave one event and one AGORA_ERROR
    // record with the code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineCode);
        received.clear();
        media.env.qos.clear();
        fromEngine([&](ZQAgoraRtcEngineDelegate& e) { e.didOccurError(c.engineCode); });
        takeReports();
        EXPECT_EQ(codes(), c.codes);
        for (const Received& r : received)
            EXPECT_TRUE(r.onMainThread);
        if (c.engineCode == 0)
            EXPECT_TRUE(records().isEmpty());
        else
            EXPECT_EQ(records(), QStringList{QStringLiteral("AGORA_ERROR {\"code\":%1}").arg(c.engineCode)});
    }
    // By now received holds just the events of the last case, code 9. The microphone and camera
    // payloads are still found because last() searches history.
    EXPECT_EQ(last(ZQLiveKitEvent::MicrophoneError)->obj.value<ZQLiveSDKMicrophoneError>().code, 1018);
    const QJsonObject camera = last(ZQLiveKitEvent::CameraError)->obj.toJsonObject();
    EXPECT_EQ(camera["code"], 1501);
    EXPECT_EQ(camera["message"], *ZQLiveSDKUtils::cameraErrorMessageWith(1501));
    const auto other = last(ZQLiveKitEvent::EngineError)->obj.value<ZQLiveSDKError>();
    EXPECT_EQ(other.code, 9u);
    EXPECT_EQ(other.deviceType, "deviceError");
}

TEST_F(AgoraLiveKitTest, EngineReportsBecomeEventsAndRecordsOnTheMainThread) {
    struct Case {
        const char* name;
        bool teacher;
        std::function<void(ZQAgoraRtcEngineDelegate&)> report;
        QList<quint64> codes;
        QStringList records;
    };
    const Case cases[] = {
        {"ignoredWarnings",
         false,
         [](auto& e) {
             // Warnings 104 and 106 are dropped without even a record, while 701 in the next case
             // leaves a record but still no event.
             e.didOccurWarning(104);
             e.didOccurWarning(106);
         },
         {},
         {}},
        {"warning", false, [](auto& e) { e.didOccurWarning(701); }, {}, {"AGORA_WARNING {\"code\":701}"}},
        {"ownJoin",
         false,
         [](auto& e) { e.didJoinChannel("c", 4242, 5); },
         {ZQLiveKitEvent::ConnectionUp},
         {"AGORA_JOIN_CHANNEL_SUCCESS {\"uid\":4242}"}},
        {"otherJoin",
         false,
         [](auto& e) { e.didJoinChannel("c", 77, 5); },
         {},
         {"AGORA_JOIN_CHANNEL_SUCCESS {\"uid\":77}"}},
        {"otherRejoin",
         false,
         [](auto& e) { e.didRejoinChannel("c", 77, 5); },
         {},
         {"AGORA_REJOIN_CHANNEL_SUCCESS {\"uid\":77}"}},
        {"ownRejoin",
         false,
         [](auto& e) { e.didRejoinChannel("c", 4242, 5); },
         {ZQLiveKitEvent::ConnectionUp},
         {"AGORA_REJOIN_CHANNEL_SUCCESS {\"uid\":4242}"}},
        {"userJoined",
         false,
         [](auto& e) { e.didJoinedOfUid(77, 5); },
         {ZQLiveKitEvent::UserJoined},
         {"AGORA_USER_JOINED {\"uid\":77}"}},
        {"userOffline",
         false,
         [](auto& e) { e.didOfflineOfUid(77, ZQAgoraUserOfflineReason::Dropped); },
         {ZQLiveKitEvent::UserOffline},
         {"AGORA_USER_OFFLINE {\"code\":1,\"uid\":77}"}},
        {"audioMutedForAStudent",
         false,
         [](auto& e) { e.didAudioMuted(true, 77); },
         {},
         {"AGORA_USER_MUTE_AUDIO {\"code\":1,\"uid\":77}"}},
        {"audioMutedForATeacher",
         true,
         [](auto& e) { e.didAudioMuted(false, 77); },
         {ZQLiveKitEvent::RemoteAudioMute},
         {"AGORA_USER_MUTE_AUDIO {\"code\":0,\"uid\":77}"}},
        {"videoMuted",
         false,
         [](auto& e) {
             // Two opposite reports in one case also check that the events keep the order of the
             // reports. Unlike audio mutes, video mutes leave no engine record here.
             e.didVideoMuted(true, 77);
             e.didVideoMuted(false, 77);
         },
         {ZQLiveKitEvent::RemoteVideoOff, ZQLiveKitEvent::RemoteVideoOn},
         {}},
        {"lastMile",
         false,
         [](auto& e) {
             // Three reports give two events: 0 and 3 pass, 7 is dropped. The values themselves
             // are checked after the loop.
             e.lastmileQuality(0);
             e.lastmileQuality(7);
             e.lastmileQuality(3);
         },
         {ZQLiveKitEvent::LastMileQuality, ZQLiveKitEvent::LastMileQuality},
         {}},
        {"cameraReady",
         false,
         [](auto& e) { e.rtcEngineCameraDidReady(); },
         {ZQLiveKitEvent::CameraReady},
         {"AGORA_CAMERA_READY"}},
        {"connection",
         false,
         [](auto& e) {
             e.rtcEngineConnectionDidInterrupted();
             e.rtcEngineConnectionDidLost();
             e.rtcEngineConnectionDidBanned();
         },
         {},
         {"AGORA_CONNECTION_INTERRUPTED", "AGORA_CONNECTION_LOST", "AGORA_CONNECTION_BANNED"}},
        {"quietRecords",
         false,
         [](auto& e) {
             // The record takes its code from the third argument, 3, not from the 1 before it. The
             // video enabling report below gets a record with no extra, although it was given a
             // state and a uid.
             e.didOccurStreamMessageErrorFromUid(77, 1, 3, 0, 0);
             e.didAudioRouteChanged();
             e.didLocalVideoEnabled(false, 77);
             e.rtcEngineVideoDidStop();
         },
         {},
         {"AGORA_STREAM_MESSAGE_ERROR {\"code\":3,\"uid\":77}", "AGORA_AUDIO_DEVICE_STATE_CHANGED",
          "AGORA_USER_ENABLE_VIDEO", "AGORA_VIDEO_STOPPED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing in the loop undoes this login, so it still holds for the cases further down the
        // table. The student's audio mute case therefore has to stand before the teacher's, or it
        // would run as a teacher and get an event.
        if (c.teacher)
            media.loginTeacher();
        // A new session for each case keeps state from one report out of the next. It is made
        // after the login, and the lists are cleared after it, so the checks see just the case's
        // own report.
        makeKit(freshChannel());
        received.clear();
        media.env.qos.clear();
        fromEngine(c.report);
        takeReports();
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(records(), c.records);
        for (const Received& r : received)
            EXPECT_TRUE(r.onMainThread);
    }
    // The payloads of the cases above that carry one.
    QList<quint64> qualities;
    // Reads history because received was cleared at the start of each later case.
    for (const ZQLiveKitEvent& event : history) {
        if (event.eventType == ZQLiveKitEvent::LastMileQuality)
            qualities.append(event.obj.value<quint64>());
    }
    EXPECT_EQ(qualities, (QList<quint64>{0, 3})); // 7 is no quality
    EXPECT_EQ(last(ZQLiveKitEvent::UserJoined)->obj.value<quint64>(), 77u);
    // The mute flag travels as a number: didAudioMuted(false, 77) became mute 0.
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteAudioMute)->obj.toJsonObject(),
              (QJsonObject{{"uid", 77}, {"mute", 0}}));
}

TEST_F(AgoraLiveKitTest, ATeachersSessionSeesASecondEngineJoinMuteSpeakAndLeave) {
    media.loginTeacher();
    const QString channel = freshChannel();
    ZQAgoraLiveKit& session = makeKit(channel);
    load();
    FakeRenderView preview;
    FakeRenderView studentView;
    const auto ownCanvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(4242, &preview);
    const auto studentCanvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(7, &studentView);
    EXPECT_EQ(session.setupLocalPreview(ownCanvas.get()), 0);
    // The canvas is set before user 7 is in the channel. The session has to keep it until the
    // student joins, which is what the wait for frames further down relies on.
    EXPECT_EQ(session.setupRemoteCanvas(studentCanvas.get(), 7), 0);
    EXPECT_EQ(session.joinLiveChannel(4242), 0);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::ConnectionUp));
    EXPECT_TRUE(records().contains("AGORA_JOIN_CHANNEL_SUCCESS {\"uid\":4242}"));
    EXPECT_TRUE(waitForCode(ZQLiveKitEvent::CameraReady));
    EXPECT_EQ(session.joinLiveChannel(4242), ZQRtc::JoinRejected); // a second join changes nothing

    // The student's engine is built on the same hub as the session's engine and joins the same
    // channel name; that is how the two come to see each other.
    ZQRtcLocalEngine student(media.env.rtcEngines.hub(), {300, 400, 300});
    student.enableVideo(true);
    student.join(channel, 7);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::UserJoined));
    EXPECT_EQ(last(ZQLiveKitEvent::UserJoined)->obj.value<quint64>(), 7u);
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentView.frames > 0; }));
    EXPECT_TRUE(preview.frames > 0);

    student.muteLocalAudio(true);
    // This event depends on the teacher login at the top; a student's session records a remote
    // audio mute without sending one.
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::RemoteAudioMute));
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteAudioMute)->obj.toJsonObject(),
              (QJsonObject{{"uid", 7}, {"mute", 1}}));
    student.muteLocalVideo(true);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::RemoteVideoOff));
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteVideoOff)->obj.value<quint64>(), 7u);
    student.muteLocalAudio(false);

    // The student speaks: the teacher's volume reports carry the student.
    student.startMixing(kTone, false, false, -1);
    // Reads the newest volume event alone. It gives -1 both before the first event and when that
    // event has no entry for user 7, so the wait below goes on until a report lists the student
    // with a volume above 50.
    const auto studentVolume = [&] {
        const auto event = last(ZQLiveKitEvent::AudioVolume);
        if (!event)
            return -1;
        const auto page =
            std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(event->obj.value<ZQJSBridgeEventPtr>());
        for (const ZQJSBridgeAudioIndicator& indicator : page->indicators) {
            if (indicator.uid == 7)
                return int(indicator.volume);
        }
        return -1;
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentVolume() > 50; }));

    student.leave();
    // The session leaves after this event has come; leaving earlier could take it out of the
    // channel before it hears of the student's departure.
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::UserOffline));
    EXPECT_EQ(last(ZQLiveKitEvent::UserOffline)->obj.value<quint64>(), 7u);
    EXPECT_EQ(session.leaveLiveChannel(), 0);
    // Nothing clears received in this test, so this covers all events since the session was made.
    for (const Received& r : received)
        EXPECT_TRUE(r.onMainThread) << r.event.eventType;
}

TEST_F(AgoraLiveKitTest, DevicesAreChosenByTheirId) {
    // No channel is joined in this test, so an empty name will do. Listing and choosing devices
    // needs a loaded engine but no call.
    ZQMAgoraLiveKit& session = makeKit<ZQMAgoraLiveKit>(QString());
    load();
    const ZQBaseLiveKit::DeviceList cameras = session.enumerateDevicesOfType(ZQDeviceItem::Camera);
    ASSERT_FALSE(cameras.isEmpty());
    const QString pattern = QLatin1String(ZQRtc::TestPatternCameraId);
    EXPECT_EQ(cameras.last().deviceId, pattern);
    EXPECT_EQ(cameras.last().deviceType, ZQDeviceItem::Camera);

    EXPECT_EQ(session.setSelectedDevice({pattern, QString(), ZQDeviceItem::Camera}), 0);
    EXPECT_EQ(session.changeCameraBy(pattern), 0);
    // An empty id is refused with -1, which differs from the InvalidArgument that an unknown
    // camera id or an unknown device type gets.
    EXPECT_EQ(session.setSelectedDevice({QString(), QString(), ZQDeviceItem::Camera}), -1);
    EXPECT_EQ(session.changeCameraBy(QStringLiteral("no-such-camera")), ZQRtc::InvalidArgument);
    EXPECT_NE(session.changeMicophoneBy(QStringLiteral("no-such-microphone")), 0);
    EXPECT_NE(session.changeSpeakerBy(QStringLiteral("no-such-speaker")), 0);
    // The id is a valid one here, so the refusal comes from the type 9 alone.
    EXPECT_EQ(session.setSelectedDevice({pattern, QString(), ZQDeviceItem::Type(9)}), ZQRtc::InvalidArgument);

    // The list may arrive after the call returns, so the wait is for a value to appear. An answer
    // of std::nullopt would look like no answer and let the wait run out.
    std::optional<ZQBaseLiveKit::DeviceList> listed;
    session.enumerateDevices(ZQDeviceItem::Camera, true,
                             [&](std::optional<ZQBaseLiveKit::DeviceList> devices) { listed = devices; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return listed.has_value(); }));
    EXPECT_EQ(listed->size(), cameras.size());
}

TEST_F(AgoraLiveKitTest, TheCameraWatchdogFiresWhenNoPictureComes) {
    // The inherited constructor lets makeKit build this class like the others, and the second
    // using makes the watchdog count callable from the test.
    struct WatchedKit : ZQAgoraLiveKit {
        using ZQAgoraLiveKit::ZQAgoraLiveKit;
        using ZQBaseLiveKit::pendingCaptureWatchdogs;
    };
    ManualTimerSource timers;
    // The 1000 is the watchdog's time in milliseconds, on a clock that moves only when the test
    // advances it: at 999 nothing has fired, and one more fires it.
    WatchedKit& session = makeKit<WatchedKit>(freshChannel(), {1000, 30000}, timers);
    load();
    FakeRenderView view;
    const auto canvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(4242, &view);

    // Capture off: no picture, so "no camera" after the watchdog's time.
    session.enableLocalVideo_Imp(true);
    session.setupLocalPreview(canvas.get());
    // The watchdog must be pending before the clock is advanced. Time that passes earlier would
    // not count for a timer that does not exist yet, and the event would then fail to come at
    // 1000.
    ASSERT_TRUE(TestSupport::waitFor([&] { return session.pendingCaptureWatchdogs() == 1; }));
    timers.advance(999);
    EXPECT_FALSE(codes().contains(ZQLiveKitEvent::CameraNotReady));
    timers.advance(1);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::CameraNotReady));
    EXPECT_EQ(last(ZQLiveKitEvent::CameraNotReady)->obj.value<ZQLiveSDKError>(),
              ZQLiveSDKUtils::errorWith(1003));
    EXPECT_EQ(view.frames, 0);

    // With the test pattern the camera is ready in time and no watchdog fires.
    received.clear();
    session.enableLocalVideo_Imp(false);
    session.setupLocalPreview(canvas.get());
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::CameraReady));
    // Goes past the 1000 of the watchdog, so one that was still armed after the camera became
    // ready would fire.
    timers.advance(1200);
    EXPECT_FALSE(codes().contains(ZQLiveKitEvent::CameraNotReady));
    EXPECT_GT(view.frames, 0);
}

TEST_F(AgoraLiveKitTest, StatisticsFollowWhatTheSessionSends) {
    ZQAgoraLiveKit& session = makeKit(freshChannel());
    load();
    // The canvas has no view: the test reads figures, not pictures, and sending must work without
    // anything to draw on.
    const auto canvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(4242, nullptr);
    session.setupLocalPreview(canvas.get());
    session.joinLiveChannel(4242);
    ZQRtcLocalEngine peer(media.env.rtcEngines.hub(), {300, 400, 300});
    peer.join(session.channelId(), 8);
    // No samples gives -1 rather than 0, so the wait for 0 after the mute can't pass on an empty
    // list.
    const auto lastSentFrameRate = [&] {
        const QJsonArray samples = session.qosHelper().lVideoStatusArr();
        return samples.isEmpty() ? -1.0 : samples.last().toObject().value("sentFr").toDouble();
    };
    // Sending at 10 frames or more has to be seen first, or the later drop to 0 would prove
    // nothing about the mute.
    ASSERT_TRUE(TestSupport::waitFor([&] { return lastSentFrameRate() >= 10; }));
    EXPECT_GT(session.qosHelper().lVideoStatusArr().last().toObject().value("sentBr").toDouble(), 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return session.qosHelper().networkArray().size() > 0; }));

    session.muteLocalStream(ZQBaseLiveKit::Video, true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return lastSentFrameRate() == 0; }));
}

// A remote node's leave hands no canvas: the user's picture is let go. A
// remote video mute reaches the statistics as asked, also for a user the
// engine has not seen yet and so refuses to mute.
TEST_F(AgoraLiveKitTest, ALeavingUsersPictureIsLetGoAndRemoteMutesReachTheStatistics) {
    media.loginTeacher();
    const QString channel = freshChannel();
    ZQAgoraLiveKit& session = makeKit(channel);
    load();
    const auto ownCanvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(4242, nullptr);
    session.setupLocalPreview(ownCanvas.get());
    FakeRenderView studentView;
    const auto studentCanvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(7, &studentView);
    ASSERT_EQ(session.setupRemoteCanvas(studentCanvas.get(), 7), 0);
    ASSERT_EQ(session.joinLiveChannel(4242), 0);
    // User 9 has not joined, so the engine refuses, but the session must still remember the wish:
    // the sample count for 9 is expected to stay 0 after the join.
    EXPECT_EQ(session.muteRemoteStream(ZQBaseLiveKit::Video, 9, true), ZQRtc::InvalidArgument);

    ZQRtcLocalEngine seven(media.env.rtcEngines.hub(), {300, 400, 300});
    ZQRtcLocalEngine nine(media.env.rtcEngines.hub(), {300, 400, 300});
    for (ZQRtcLocalEngine* peer : {&seven, &nine}) {
        peer->enableVideo(true);
        peer->startPreview();
    }
    // The order matters: 9 joins before 7, so reports with figures for 7 name 9 as well. Two
    // samples of 7 then show that 9 had its chance to be counted and was left out.
    ASSERT_EQ(nine.join(channel, 9), ZQRtc::Ok);
    ASSERT_EQ(seven.join(channel, 7), ZQRtc::Ok);
    // Counts the samples of one user over the whole list. The counts are cumulative, so a single
    // sample of 9 taken while it was muted would still show.
    const auto samplesOf = [&](quint64 uid) {
        int count = 0;
        for (const QJsonValue& sample : session.qosHelper().rVideoStatusArr())
            count += sample.toObject().value("uid").toInteger() == qint64(uid) ? 1 : 0;
        return count;
    };
    // The later user's figures come in reports that name the earlier one too.
    ASSERT_TRUE(TestSupport::waitFor([&] { return samplesOf(7) >= 2; }, 20000));
    EXPECT_EQ(samplesOf(9), 0) << "a muted user's video was counted";
    session.muteRemoteStream(ZQBaseLiveKit::Video, 9, false);
    // Lifting the mute makes samples of 9 appear, which shows that the earlier 0 came from the
    // mute and not from a peer that sent nothing.
    EXPECT_TRUE(TestSupport::waitFor([&] { return samplesOf(9) > 0; }, 20000));

    ASSERT_TRUE(TestSupport::waitFor([&] { return studentView.frames > 0; }));
    // A null canvas together with a uid means that user's view is to be let go, and it shows as a
    // clear on the view. With uid 0 the same call has no user to act on and is refused.
    EXPECT_EQ(session.setupRemoteCanvas(nullptr, 7), 0);
    EXPECT_TRUE(TestSupport::waitFor([&] { return studentView.clears > 0; }));
    EXPECT_EQ(session.setupRemoteCanvas(nullptr, 0), ZQRtc::InvalidArgument) << "nobody is named";
    seven.leave();
    nine.leave();
}

TEST_F(AgoraLiveKitTest, TheNativeSessionTellsTheWindowOfItsOwnLinkOnly) {
    struct Window : QObject, ZQMAgoraDelegate {
        void reportNetworkQuality(qint64 level) override { levels.append(level); }
        void reportCpuUsage(quint64 percent) override { cpu.append(percent); }
        void reportNetDelay(quint64 delay, quint64 lost) override { delays.append({delay, lost}); }
        QList<qint64> levels;
        QList<quint64> cpu;
        QList<std::pair<quint64, quint64>> delays;
    } window;
    ZQMAgoraLiveKit& session = makeKit<ZQMAgoraLiveKit>(freshChannel());
    session.setDelegateMath(&window);
    fromEngine([](ZQAgoraRtcEngineDelegate& e) {
        // The report for user 77 must not reach the window; the one for uid 0 is the session's own
        // link and gives the single level 4. Both still go into the statistics, hence the two
        // network entries below.
        e.networkQuality(77, 1, 1);
        e.networkQuality(0, 2, 5);
        e.reportRtcStats({2, 0, 0, 37.5});
        e.remoteAudioStats({77, 1, 48, 3});
    });
    takeReports();
    EXPECT_EQ(window.levels, QList<qint64>{4});
    // The window gets whole percents with the fraction cut off, 37 for 37.5, while totalCpuUsage()
    // keeps the exact figure.
    EXPECT_EQ(window.cpu, QList<quint64>{37});
    EXPECT_EQ(window.delays, (QList<std::pair<quint64, quint64>>{{48, 3}}));
    // The adapter's own handling ran as well.
    EXPECT_EQ(session.qosHelper().networkArray().size(), 2);
    EXPECT_EQ(session.totalCpuUsage(), 37.5);
}

TEST_F(AgoraLiveKitTest, AnEmptyApplicationIdTakesTheFallbackSetting) {
    const QString fallback = QStringLiteral("fedcba9876543210fedcba9876543210");
    // The setting stays in force until the end of the test, so the second load also shows that an
    // id which is given wins over the fallback.
    TestSupport::ScopedSettings settings({{ZQSettings::AgoraFallbackAppId, fallback}});
    makeKit(freshChannel());
    load(QString());
    EXPECT_EQ(kit->liveKit()->appId(), fallback);

    qint64 destroyed = -99;
    // As with loading, the callback has to come before the call returns; -99 would mean that it
    // did not.
    kit->destroyLiveKit([&](qint64 code) { destroyed = code; });
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kit->liveKit(), nullptr);
    makeKit(freshChannel());
    load(QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(kit->liveKit()->appId(), "0123456789abcdef0123456789abcdef");
}

TEST_F(AgoraLiveKitTest, MixingResumesWhereItPausedAndRestartsWhereAsked) {
    ZQAgoraLiveKit& session = makeKit(QString());
    load();
    session.audioPlayMixing(kTone, true, 500);
    // Mixing starts at 500, so a position above 550 shows that it really moves on from there. It
    // also puts the pause far above the 100 used for the restart.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return session.liveKit()->getAudioMixingCurrentPosition() > 550; }));
    session.pasueMix();
    const int paused = session.liveKit()->getAudioMixingCurrentPosition();
    // A span in which the paused mixing may not move.
    TestSupport::watchSpan(150);
    EXPECT_EQ(session.liveKit()->getAudioMixingCurrentPosition(), paused);
    session.resumeMix();
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return session.liveKit()->getAudioMixingCurrentPosition() > paused; }));
    // The restart position is below the paused one, so the two bounds tell a real restart from a
    // resume: resuming would go on from above 550, and ignoring the start position could give less
    // than 100.
    session.audioPlayMixing(kTone, true, 100);
    const int restarted = session.liveKit()->getAudioMixingCurrentPosition();
    EXPECT_GE(restarted, 100);
    EXPECT_LT(restarted, paused);
    session.stopMix();
    // A negative position means that no mixing is running, which sets a stop apart from a pause,
    // where the position stays.
    EXPECT_LT(session.liveKit()->getAudioMixingCurrentPosition(), 0);
}

TEST_F(AgoraLiveKitTest, TheDeviceTestPagesTestsRunOnTheTestPattern) {
    ZQAgoraLiveKit& session = makeKit(QString());
    load();
    FakeRenderView view;
    session.startCaptureDevice(std::nullopt, &view);
    ASSERT_TRUE(TestSupport::waitFor([&] { return view.frames > 0; }));
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::CameraReady));
    session.stopCaptureDevice();

    // Level reports every 800 ms, own entry only, as volume events.
    session.startRecordingDevice(std::nullopt);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::AudioVolume));
    session.stopRecordingDevice();

    session.startTestNetwork();
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::LastMileQuality));
    const quint64 quality = last(ZQLiveKitEvent::LastMileQuality)->obj.value<quint64>();
    // An actual network test must give a grade from 1 to 6; 0 would pass the session's filter but
    // is not accepted as a result here.
    EXPECT_GE(quality, 1u);
    EXPECT_LE(quality, 6u);
    session.stopTestNetwork();

    std::optional<std::pair<qint64, qint64>> echo;
    session.startTestAudioCallBack([&](qint64 status, qint64 second) { echo = {status, second}; });
    // Checked without waiting, so the first callback, status 1 at second 0, has to come from
    // within the starting call.
    ASSERT_TRUE(echo);
    EXPECT_EQ(*echo, (std::pair<qint64, qint64>{1, 0}));
    session.stopTestAudio();

    EXPECT_EQ(session.liveKit()->startPlaybackDeviceTest(ZQAgoraLiveKit::playbackTestFile()), 0);
    session.stopPlaybackDevice();
}

} // namespace
