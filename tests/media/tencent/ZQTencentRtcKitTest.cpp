// The Tencent session over the local engine's TRTC-style face: the engine's
// reports become the session's events and records on the main thread, a
// second engine in the room is seen entering, muting, speaking and leaving,
// rooms that are no number and sessions without engine are refused at the
// join, devices are chosen by id, the music plays for anyone but a student, and the
// engine ends when the room was left.
#include "media/tencent/ZQTencentRtcKit.h"
#include "MediaTestSupport.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "media/sdk/ZQLiveSDKUtils.h"
#include "media/tencent/ZQMTencentRtcKit.h"
#include "platform/settings/ZQSettings.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"

#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Drives a session in two ways: engine reports are called straight on its delegate side from a
// short-lived thread, or the session joins a room on the shared hub while a second engine plays
// the other user. Both ways end in the handler that makeKit installs, which stores the events, and
// in the records kept by media.env.qos. Handling on the main thread comes after the report itself,
// so a test drains the queue with takeReports or polls before it reads results. Tests that need a
// real engine go through makeKit, load and then the join, in that order.
const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

// The upper bound is exclusive and lies below 4294967295, so the text always converts to a 32-bit
// room number. The random number keeps a test from meeting users that another test left in the
// same room.
QString freshRoom() {
    return QString::number(QRandomGenerator::global()->bounded(1000000u, 4000000000u));
}

// The thread is noted at the moment of delivery, because it can't be found out afterwards when the
// test looks through the list.
struct Received {
    ZQLiveKitEvent event;
    bool onMainThread;
};

class TencentRtcKitTest : public ::testing::Test {
protected:
    ~TencentRtcKitTest() override {
        // The session goes first, while the lists its handler appends to still exist. Left to the
        // members' own destruction, received and history would go before kit, since they are
        // declared after it. The shared engine is ended only once no session of the test uses it.
        kit.reset();
        media.env.rtcEngines.destroyTRTCCloud();
    }

    // Builds a session of the wanted class and returns it under that class, while the fixture owns
    // it through the base pointer. A second call in the same test replaces the session, so
    // references from an earlier call must not be used any more. The event lists are not emptied
    // by it.
    template <class Kit = ZQTencentRtcKit>
    Kit& makeKit(const QString& channel, ZQBaseLiveKitOptions options = {5000, 30000}) {
        ZQTencentRtcKitServices services{
            media.services(), media.env.notifications, media.env.rtcEngines, options, {300, 400, 300}};
        auto made = std::make_unique<Kit>(channel, 4242, QStringLiteral("signature"), services);
        // The handler is set before the session is loaded or joined, so no event of those steps is
        // missed. Events go into two lists: received may be cleared between cases, while history
        // keeps everything for last().
        made->setEventHandler([this](const ZQLiveKitEvent& event) {
            received.append({event, ZQMainThread::isMainThread()});
            history.append(event);
        });
        Kit& ref = *made;
        // The former session, if there is one, is destroyed here, after the new one was built, so
        // for a moment both exist.
        kit = std::move(made);
        return ref;
    }
    // The start value -99 tells a callback that never ran from one that reported 0. The check
    // follows the call directly, so the callback has to run inside loadLiveKit, and its reference
    // to the local variable relies on that too. A failed assertion leaves only this helper; the
    // calling test goes on.
    void load(const QString& appId = QStringLiteral("1400123456")) {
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
    // Searches from the newest event backwards and in history, so it still finds events after
    // received was cleared, even those of a session that was replaced. Callers that dereference
    // the result directly count on an earlier check that the event came.
    std::optional<ZQLiveKitEvent> last(quint64 code) const {
        for (auto it = history.crbegin(); it != history.crend(); ++it) {
            if (it->eventType == code)
                return *it;
        }
        return std::nullopt;
    }
    // Looks at everything since received was last cleared, so it returns at once when the code
    // came earlier in the test. It proves a new event only for a code that has not been seen yet.
    bool waitForCode(quint64 code) {
        return TestSupport::waitFor([&] { return codes().contains(code); });
    }
    // The engine records of the session as "NAME" or "NAME {extra}".
    QStringList records() const {
        QStringList list;
        for (const ZQQosEventPtr& record : media.env.qos.events()) {
            if (!record)
                continue;
            // Only an object is appended to the name; a missing extra gives the bare name.
            // QJsonObject keeps its keys sorted, so the expected texts must list them
            // alphabetically, as in {"code":1,"uid":77}.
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
    void fromEngine(const std::function<void(ZQTRTCCloudDelegate&)>& report) {
        // The join before returning means the report has been made in full and the references
        // captured by the caller stay valid. What the session passed on to the main thread is
        // still queued then, which is why takeReports follows before anything is checked.
        ZQTRTCCloudDelegate& engineSide = *kit;
        std::thread engine([&] { report(engineSide); });
        engine.join();
    }
    // The engine's reports so far have been handed to the main thread and handled.
    static void takeReports() { ASSERT_TRUE(TestSupport::waitForQueuedCalls()); }

    MediaTestServices media;
    std::unique_ptr<ZQTencentRtcKit> kit;
    QList<Received> received;
    QList<ZQLiveKitEvent> history;
};

TEST_F(TencentRtcKitTest, EngineErrorsBecomeTheirEventsAndARecord) {
    struct Case {
        int engineCode;
        QList<quint64> codes;
    };
    // Code 0 leaves neither event nor record. Code -1 has no event of its own but is still
    // recorded, so the two empty lists stand for different outcomes.
    const Case cases[] = {
        {0, {}},
        {-3301, {ZQLiveKitEvent::JoinFailed}},
        {-1317, {ZQLiveKitEvent::MicrophoneError}},
        {-1301, {ZQLiveKitEvent::CameraError}},
        {-1, {}},
    };
    // No load here: the reports are called on the session directly and need no engine. One session
    // serves all cases, so the events and records are cleared before each.
    makeKit(freshRoom());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineCode);
        received.clear();
        media.env.qos.clear();
        fromEngine([&](ZQTRTCCloudDelegate& e) { e.onError(c.engineCode, QStringLiteral("message"), {}); });
        takeReports();
        EXPECT_EQ(codes(), c.codes);
        for (const Received& r : received)
            EXPECT_TRUE(r.onMainThread);
        if (c.engineCode == 0)
            EXPECT_TRUE(records().isEmpty());
        else
            EXPECT_EQ(records(),
                      QStringList{QStringLiteral("TENCENT_ERROR {\"code\":%1}").arg(c.engineCode)});
    }
    // The last case cleared received and added nothing, so these payloads can only come from
    // history.
    const auto microphone = last(ZQLiveKitEvent::MicrophoneError)->obj.value<ZQLiveSDKMicrophoneError>();
    EXPECT_EQ(microphone.code, -1317);
    EXPECT_EQ(microphone.message, QStringLiteral("麦克风设备未授权."));
    EXPECT_EQ(last(ZQLiveKitEvent::CameraError)->obj.toJsonObject(),
              (QJsonObject{{"code", -1301}, {"message", QStringLiteral("打开摄像头失败")}}));
}

TEST_F(TencentRtcKitTest, EngineReportsBecomeEventsAndRecordsOnTheMainThread) {
    struct Case {
        const char* name;
        bool teacher;
        std::function<void(ZQTRTCCloudDelegate&)> report;
        QList<quint64> codes;
        QStringList records;
    };
    // A negative entry result stays silent here, without event or record. A failed entry reaches
    // the page through onError instead, as the case -3301 of the test above shows.
    const Case cases[] = {
        {"warning", false, [](auto& e) { e.onWarning(701, "w", {}); }, {}, {}},
        {"failedEntry", false, [](auto& e) { e.onEnterRoom(-1); }, {}, {}},
        {"entered",
         false,
         [](auto& e) { e.onEnterRoom(120); },
         {ZQLiveKitEvent::ConnectionUp},
         {"TENCENT_JOIN_CHANNEL_SUCCESS {\"uid\":4242}"}},
        {"userEntered",
         false,
         [](auto& e) { e.onRemoteUserEnterRoom("77"); },
         {ZQLiveKitEvent::UserJoined},
         {"TENCENT_USER_JOINED {\"uid\":\"77\"}", "TENCENT_JOIN_CHANNEL_SUCCESS {\"uid\":\"77\"}"}},
        {"userLeft",
         false,
         [](auto& e) { e.onRemoteUserLeaveRoom("77", 0); },
         {ZQLiveKitEvent::UserOffline},
         {}},
        {"video",
         false,
         [](auto& e) {
             e.onUserVideoAvailable("77", false);
             e.onUserVideoAvailable("77", true);
         },
         {ZQLiveKitEvent::RemoteVideoOff, ZQLiveKitEvent::RemoteVideoOn},
         {"TENCENT_VIDEO_STOPPED", "TENCENT_USER_ENABLE_VIDEO"}},
        {"audioForAStudent",
         false,
         [](auto& e) { e.onUserAudioAvailable("77", false); },
         {},
         {"TENCENT_USER_MUTE_AUDIO {\"code\":1,\"uid\":77}"}},
        {"audioForATeacher",
         true,
         [](auto& e) { e.onUserAudioAvailable("77", true); },
         {ZQLiveKitEvent::RemoteAudioMute},
         {"TENCENT_USER_MUTE_AUDIO {\"code\":0,\"uid\":77}"}},
        {"cameraReady",
         false,
         [](auto& e) { e.onCameraDidReady(); },
         {ZQLiveKitEvent::CameraReady},
         {"TENCENT_CAMERA_READY"}},
        {"connection",
         false,
         [](auto& e) {
             // The entry comes first so that the later recovery is a return to the room: it gives
             // ConnectionUp again, but under the rejoin record instead of the join record.
             e.onEnterRoom(5);
             e.onConnectionLost();
             e.onConnectionRecovery();
         },
         {ZQLiveKitEvent::ConnectionUp, ZQLiveKitEvent::ConnectionLost, ZQLiveKitEvent::ConnectionUp},
         {"TENCENT_JOIN_CHANNEL_SUCCESS {\"uid\":4242}", "TENCENT_CONNECTION_LOST",
          "TENCENT_REJOIN_CHANNEL_SUCCESS {\"uid\":4242}"}},
        {"quiet",
         false,
         [](auto& e) {
             e.onDeviceChange(QString(), 0, 0);
             e.onNetworkQuality({QString(), 2}, {});
             e.onExitRoom(1);
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing in the loop takes the login back, so the cases after the teacher's one run as
        // teacher as well. A case that needs a student has to stand before it.
        if (c.teacher)
            media.loginTeacher();
        makeKit(freshRoom());
        received.clear();
        media.env.qos.clear();
        fromEngine(c.report);
        takeReports();
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(records(), c.records);
        for (const Received& r : received)
            EXPECT_TRUE(r.onMainThread);
    }
    // The events looked up here come from different sessions of the loop; history spans them all.
    EXPECT_EQ(last(ZQLiveKitEvent::UserJoined)->obj.value<quint64>(), 77u);
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteVideoOn)->obj.value<quint64>(), 77u);
    // The page's event takes the id's number out of the engine's text.
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteAudioMute)->obj.toJsonObject(),
              (QJsonObject{{"uid", "77"}, {"mute", 0}}));
}

// 5000000007 lies above 4294967295. Cut to 32 bits it would turn into 705032711, so one narrow
// conversion on the way from the engine's text to the event would show in these checks.
TEST_F(TencentRtcKitTest, UserIdsBeyond32BitsStayWhole) {
    makeKit(freshRoom());
    fromEngine([](ZQTRTCCloudDelegate& e) {
        e.onRemoteUserEnterRoom("5000000007");
        e.onUserVideoAvailable("5000000007", false);
        e.onRemoteUserLeaveRoom("5000000007", 1);
        e.onUserVoiceVolume({{QString(), 0}, {"5000000007", 40}}, 40);
    });
    takeReports();
    EXPECT_EQ(last(ZQLiveKitEvent::UserJoined)->obj.value<quint64>(), 5000000007u);
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteVideoOff)->obj.value<quint64>(), 5000000007u);
    EXPECT_EQ(last(ZQLiveKitEvent::UserOffline)->obj.value<quint64>(), 5000000007u);
    // The volume event carries a page event behind a base pointer, so it has to be cast down
    // before its indicators can be read.
    const auto page = std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(
        last(ZQLiveKitEvent::AudioVolume)->obj.value<ZQJSBridgeEventPtr>());
    ASSERT_EQ(page->indicators.size(), 2);
    EXPECT_EQ(page->indicators[0].uid, 0u); // the own entry
    EXPECT_EQ(page->indicators[1].uid, 5000000007u);
    EXPECT_EQ(page->indicators[1].volume, 40u);
}

TEST_F(TencentRtcKitTest, ATeachersSessionSeesASecondEngineEnterMuteSpeakAndLeave) {
    // The role matters for the mute checks below: RemoteAudioMute is raised for a teacher, while a
    // student's session only records the report.
    media.loginTeacher();
    const QString room = freshRoom();
    ZQTencentRtcKit& session = makeKit(room);
    load();
    FakeRenderView preview;
    FakeRenderView studentView;
    EXPECT_EQ(session.setupLocalPreview(&preview), 0);
    // The view for user 7 is handed over before that user exists in the room. The session keeps it
    // and draws into it once the video arrives.
    EXPECT_EQ(session.setupRemoteCanvas(&studentView, 7), 0);
    EXPECT_EQ(session.joinLiveChannel(4242), 0);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::ConnectionUp));
    EXPECT_TRUE(records().contains("TENCENT_JOIN_CHANNEL_SUCCESS {\"uid\":4242}"));
    EXPECT_TRUE(waitForCode(ZQLiveKitEvent::CameraReady));
    EXPECT_EQ(session.liveKit()->params().userId, "4242");
    EXPECT_EQ(session.liveKit()->params().roomId, room.toUInt());

    // A separate engine on the same hub, not the shared one the session uses. The common hub is
    // what lets the two meet in a room.
    ZQTRTCCloud student(media.env.rtcEngines.hub(), {300, 400, 300});
    student.startLocalPreview(nullptr);
    student.startLocalAudio();
    ASSERT_EQ(student.enterRoom({1400123456, QStringLiteral("7"), QStringLiteral("sig"), room.toUInt()},
                                ZQTRTCAppScene::VideoCall),
              0);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::UserJoined));
    EXPECT_EQ(last(ZQLiveKitEvent::UserJoined)->obj.value<quint64>(), 7u);
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentView.frames > 0; }));
    EXPECT_GT(preview.frames, 0);

    student.muteLocalAudio(true);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::RemoteAudioMute));
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteAudioMute)->obj.toJsonObject(),
              (QJsonObject{{"uid", "7"}, {"mute", 1}}));
    student.muteLocalVideo(true);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::RemoteVideoOff));
    EXPECT_EQ(last(ZQLiveKitEvent::RemoteVideoOff)->obj.value<quint64>(), 7u);
    student.muteLocalAudio(false);
    student.muteLocalVideo(false);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::RemoteVideoOn));

    // Muting the student's video here stops the drawing; unmuting draws into the kept view again.
    EXPECT_EQ(session.muteRemoteStream(ZQBaseLiveKit::Video, 7, true), 0);
    // Counted after the mute returned, so a single late frame is the only growth allowed during
    // the span.
    const int framesWhenMuted = studentView.frames;
    // A span in which the muted stream may draw no more than the frame on its way.
    TestSupport::watchSpan(400);
    EXPECT_LE(studentView.frames, framesWhenMuted + 1);
    EXPECT_EQ(session.muteRemoteStream(ZQBaseLiveKit::Video, 7, false), 0);
    // More than two further frames means at least three, while only one may be a late frame from
    // before the mute. The wait can therefore end only when drawing has started again.
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentView.frames > framesWhenMuted + 2; }));

    // The student speaks: the teacher's volume reports carry the student, the own entry as user 0.
    student.playBGM(kTone);
    // Gives the newest volume of user 7, or a negative number: -1 when there is no report or the
    // user is not in it, -2 when the first entry is not the own one with id 0. Both lie below the
    // limit of 20, so the wait simply goes on until a well-formed report comes.
    const auto studentVolume = [&] {
        const auto event = last(ZQLiveKitEvent::AudioVolume);
        if (!event)
            return -1;
        const auto page =
            std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(event->obj.value<ZQJSBridgeEventPtr>());
        if (page->indicators.isEmpty() || page->indicators.first().uid != 0)
            return -2;
        for (const ZQJSBridgeAudioIndicator& indicator : page->indicators) {
            if (indicator.uid == 7)
                return int(indicator.volume);
        }
        return -1;
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentVolume() > 20; }));
    EXPECT_LE(studentVolume(), 100);

    student.exitRoom();
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::UserOffline));
    EXPECT_EQ(last(ZQLiveKitEvent::UserOffline)->obj.value<quint64>(), 7u);

    // Leaving: the engine confirms, and the shared engine ends.
    const std::shared_ptr<ZQTRTCCloud> shared = media.env.rtcEngines.sharedTRTCCloud();
    EXPECT_EQ(shared.get(), session.liveKit());
    EXPECT_EQ(session.leaveLiveChannel(), 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return shared->isDestroyed(); }));
    for (const Received& r : received)
        EXPECT_TRUE(r.onMainThread) << r.event.eventType;
}

TEST_F(TencentRtcKitTest, AJoinIsRefusedAtOnceForAChannelThatIsNoRoomAndWithoutEngine) {
    // The texts cover letters, zero, a sign, a leading space, an empty name and 4294967296, which
    // is one more than 32 bits can hold.
    for (const QString& channel :
         {QStringLiteral("room-5"), QStringLiteral("0"), QStringLiteral("4294967296"), QStringLiteral("-5"),
          QStringLiteral("12a"), QStringLiteral(" 12"), QString()}) {
        SCOPED_TRACE(channel.toStdString());
        ZQTencentRtcKit& session = makeKit(channel);
        // The missing engine is noticed before the bad room: the same channel gives NotInitialized
        // here and InvalidArgument once loaded. A roomId of 0 marks a channel that is no room.
        EXPECT_EQ(session.joinLiveChannel(4242), ZQRtc::NotInitialized); // not loaded
        load();
        EXPECT_EQ(session.rtcParams().roomId, 0u);
        EXPECT_EQ(session.joinLiveChannel(4242), ZQRtc::InvalidArgument);
    }
    // A span in which the refused entries may report nothing later.
    TestSupport::watchSpan(100);
    EXPECT_FALSE(codes().contains(ZQLiveKitEvent::JoinFailed));
    EXPECT_FALSE(codes().contains(ZQLiveKitEvent::ConnectionUp));

    // The highest 32-bit number is still a room, so the limit runs exactly between 4294967295 and
    // 4294967296.
    ZQTencentRtcKit& highest = makeKit(QStringLiteral("4294967295"));
    load();
    EXPECT_EQ(highest.rtcParams().roomId, 4294967295u);
    EXPECT_EQ(highest.joinLiveChannel(4242), 0);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::ConnectionUp));
}

TEST_F(TencentRtcKitTest, AnEntryThatFailsLaterArrivesAsJoinFailed) {
    const QString room = freshRoom();
    ZQTRTCCloud other(media.env.rtcEngines.hub(), {300, 400, 300});
    // The room holds the own user id already.
    ASSERT_EQ(
        other.enterRoom({1, QStringLiteral("4242"), QString(), room.toUInt()}, ZQTRTCAppScene::VideoCall), 0);
    ZQTencentRtcKit& session = makeKit(room);
    load();
    // The 0 only means that the request was taken. The refusal arrives later as engine error
    // -3301, which the session turns into JoinFailed.
    EXPECT_EQ(session.joinLiveChannel(4242), 0);
    ASSERT_TRUE(waitForCode(ZQLiveKitEvent::JoinFailed));
    EXPECT_FALSE(codes().contains(ZQLiveKitEvent::ConnectionUp));
    EXPECT_TRUE(records().contains("TENCENT_ERROR {\"code\":-3301}"));
}

TEST_F(TencentRtcKitTest, DevicesAreChosenByTheirIdAndFailuresAnswerFailure) {
    ZQMTencentRtcKit& session = makeKit<ZQMTencentRtcKit>(freshRoom());
    const QString pattern = QLatin1String(ZQRtc::TestPatternCameraId);
    // No engine yet.
    EXPECT_EQ(session.setSelectedDevice({pattern, QString(), ZQDeviceItem::Camera}), -1);
    EXPECT_TRUE(session.enumerateDevicesOfType(ZQDeviceItem::Camera).isEmpty());
    load();
    const ZQBaseLiveKit::DeviceList cameras = session.enumerateDevicesOfType(ZQDeviceItem::Camera);
    ASSERT_FALSE(cameras.isEmpty());
    // Only the last place is checked, so the test holds whatever cameras the machine lists before
    // the pattern.
    EXPECT_EQ(cameras.last().deviceId, pattern);
    EXPECT_EQ(cameras.last().deviceType, ZQDeviceItem::Camera);
    EXPECT_TRUE(session.devicesByType(7).isEmpty());

    EXPECT_EQ(session.changeCameraBy(pattern), 0);
    EXPECT_EQ(session.liveKit()->getCurrentCameraDevice(), pattern);
    // An empty id and an unknown type give exactly -1. For ids that no device has, only a negative
    // result is required.
    EXPECT_EQ(session.setSelectedDevice({QString(), QString(), ZQDeviceItem::Camera}), -1);
    EXPECT_EQ(session.setSelectedDevice({pattern, QString(), ZQDeviceItem::Type(9)}), -1);
    EXPECT_LT(session.changeCameraBy(QStringLiteral("no-such-camera")), 0);
    EXPECT_LT(session.changeMicophoneBy(QStringLiteral("no-such-microphone")), 0);
    EXPECT_LT(session.changeSpeakerBy(QStringLiteral("no-such-speaker")), 0);
    // The failed choices above must leave the working camera selected.
    EXPECT_EQ(session.liveKit()->getCurrentCameraDevice(), pattern);

    // Stays empty until the callback has run, which tells an answer still to come from an empty
    // list.
    std::optional<ZQBaseLiveKit::DeviceList> listed;
    session.enumerateDevices(ZQDeviceItem::Camera, true,
                             [&](std::optional<ZQBaseLiveKit::DeviceList> devices) { listed = devices; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return listed.has_value(); }));
    EXPECT_EQ(listed->size(), cameras.size());
}

TEST_F(TencentRtcKitTest, ApplicationIdsAreNumbersWithTheFallbackSettingForNone) {
    // Has to live through the whole loop, because the setting is read while a case loads its
    // session.
    TestSupport::ScopedSettings settings({{ZQSettings::TencentFallbackAppId, QStringLiteral("1400999999")}});
    const struct {
        QString appId;
        quint32 expected;
    } cases[] = {
        {QStringLiteral("1400123456"), 1400123456u},
        {QString(), 1400999999u},
        {QStringLiteral("4294967297"), 1u}, // its low 32 bits
        {QStringLiteral("app"), 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appId.toStdString());
        makeKit(freshRoom());
        load(c.appId);
        EXPECT_EQ(kit->rtcParams().sdkAppId, c.expected);
        EXPECT_EQ(kit->rtcParams().userSig, "signature");
    }
}

TEST_F(TencentRtcKitTest, MusicPlaysForAnyoneButAStudentFromTheGivenPosition) {
    const struct {
        const char* name;
        ZQUserManager::UserType type;
        bool plays;
    } cases[] = {
        {"student", ZQUserManager::Student, false},
        {"teacher", ZQUserManager::Teacher, true},
        // A user record of another type is no student either.
        {"other role", ZQUserManager::UserType(2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user is logged in before the session is made, so each session starts with the role
        // of its case.
        media.env.login(4242, c.type);
        ZQTencentRtcKit& session = makeKit(freshRoom());
        load();
        session.audioPlayMixing(kTone, c.plays, 500);
        if (!c.plays) {
            // A span in which the mixing that must not play may not move.
            TestSupport::watchSpan(150);
            // A negative position means that no music is playing; the same check confirms the stop
            // below.
            EXPECT_LT(session.liveKit()->getBGMPosition(), 0);
            continue;
        }
        // The music starts at 500, so a position above 550 shows both that the start was honoured
        // and that it moves on.
        ASSERT_TRUE(TestSupport::waitFor([&] { return session.liveKit()->getBGMPosition() > 550; }));
        session.pasueMix();
        const int paused = session.liveKit()->getBGMPosition();
        // A span in which the paused mixing may not move.
        TestSupport::watchSpan(150);
        EXPECT_EQ(session.liveKit()->getBGMPosition(), paused);
        session.stopMix();
        EXPECT_LT(session.liveKit()->getBGMPosition(), 0);
    }
}

TEST_F(TencentRtcKitTest, FixedResultsAndTheRemoteViewsKept) {
    ZQTencentRtcKit& session = makeKit(freshRoom());
    // Without engine the channel, mute and encoder operations still give their fixed results.
    EXPECT_EQ(session.configureVideoEncoder(640, 480, 20, 500), 1);
    EXPECT_EQ(session.muteLocalStream(ZQBaseLiveKit::Audio, true), 0);
    load();
    EXPECT_EQ(session.configureVideoEncoder(640, 480, 20, 500), 1);
    EXPECT_EQ(session.restoreVideoEncoderConfigration(), 1);
    FakeRenderView view;
    EXPECT_EQ(session.setupRemoteCanvas(&view, 5000000007), 0);
    // Views are kept under the user id as decimal text. A null view removes the entry instead of
    // storing a null pointer.
    EXPECT_EQ(session.videoViews().value("5000000007"), &view);
    EXPECT_EQ(session.setupRemoteCanvas(nullptr, 5000000007), 0);
    EXPECT_FALSE(session.videoViews().contains("5000000007"));
    EXPECT_EQ(session.muteRemoteStream(ZQBaseLiveKit::AudioAndVideo, 5000000007, false), 0);
    // Leaves one view in place, so that the empty map after destroyLiveKit shows real clearing.
    session.setupRemoteCanvas(&view, 8);
    qint64 destroyed = -99;
    session.destroyLiveKit([&](qint64 code) { destroyed = code; });
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(session.videoViews().isEmpty());
    EXPECT_EQ(session.liveKit(), nullptr);
}

TEST_F(TencentRtcKitTest, StatisticsFollowWhatTheSessionSends) {
    ZQTencentRtcKit& session = makeKit(freshRoom());
    load();
    session.setupLocalPreview(nullptr);
    session.joinLiveChannel(4242);
    ZQTRTCCloud peer(media.env.rtcEngines.hub(), {300, 400, 300});
    peer.startLocalPreview(nullptr);
    // The teacher, whose figures a student's session keeps.
    peer.enterRoom({1, QStringLiteral("1"), QString(), session.rtcParams().roomId},
                   ZQTRTCAppScene::VideoCall);
    // Without samples the result is -1, not 0. Otherwise the wait for a rate of 0 at the end could
    // be met by an empty list instead of by the muted video.
    const auto lastSentFrameRate = [&] {
        const QJsonArray samples = session.qosHelper().lVideoStatusArr();
        return samples.isEmpty() ? -1.0 : samples.last().toObject().value("sentFr").toDouble();
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return lastSentFrameRate() >= 10; }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !session.qosHelper().rVideoStatusArr().isEmpty(); }));
    EXPECT_TRUE(session.totalCpuUsage().has_value());
    // No network quality per user with this engine.
    EXPECT_TRUE(session.qosHelper().networkArray().isEmpty());

    // Sampling goes on while the video is muted; the newest sample then shows a rate of 0.
    session.muteLocalStream(ZQBaseLiveKit::Video, true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return lastSentFrameRate() == 0; }));
}

TEST_F(TencentRtcKitTest, TheEncoderSendsThreeTwentyByTwoFortyWhateverSizeTheProfileAsks) {
    // What the other user receives of the session.
    struct Receiver : ZQTRTCCloudDelegate {
        void onStatistics(const ZQTRTCStatistics& statistics) override {
            // Reports come in on an engine thread while the test polls received() from the main
            // thread, so both sides take the mutex.
            QMutexLocker locker(&mutex);
            for (const ZQTRTCRemoteStatistics& remote : statistics.remoteStatistics) {
                // Reports without a width yet are skipped. A default QSize is invalid, so the wait
                // below ends only when a real picture size has arrived.
                if (remote.userId == "4242" && remote.width > 0)
                    size = QSize(int(remote.width), int(remote.height));
            }
        }
        QSize received() {
            QMutexLocker locker(&mutex);
            return size;
        }
        QMutex mutex;
        QSize size;
    } receiver;
    ZQTencentRtcKit& session = makeKit(freshRoom());
    load();
    // The profile asks for 640 by 480 and is answered with 1, yet the peer receives 320 by 240.
    // The size is therefore measured on the receiving side.
    EXPECT_EQ(session.configureVideoEncoder(640, 480, 20, 500), 1);
    session.setupLocalPreview(nullptr);
    session.joinLiveChannel(4242);
    ZQTRTCCloud peer(media.env.rtcEngines.hub(), {300, 400, 300});
    peer.setDelegate(&receiver);
    peer.enterRoom({1, QStringLiteral("8"), QString(), session.rtcParams().roomId},
                   ZQTRTCAppScene::VideoCall);
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.received().isValid(); }));
    EXPECT_EQ(receiver.received(), QSize(320, 240));
    // Detaches the receiver while both objects still exist, so the peer's shutdown no longer
    // reports to it.
    peer.setDelegate(nullptr);
}

TEST_F(TencentRtcKitTest, TheNativeSessionTellsTheWindowOfItsOwnLinkOnly) {
    struct Window : QObject, ZQMAgoraDelegate {
        void reportNetworkQuality(qint64 level) override { levels.append(level); }
        void reportCpuUsage(quint64 percent) override { cpu.append(percent); }
        void reportNetDelay(quint64 delay, quint64 lost) override { delays.append({delay, lost}); }
        QList<qint64> levels;
        QList<quint64> cpu;
        QList<std::pair<quint64, quint64>> delays;
    } window;
    ZQMTencentRtcKit& session = makeKit<ZQMTencentRtcKit>(freshRoom());
    session.setDelegateMath(&window);
    ZQTRTCStatistics statistics;
    statistics.systemCpu = 37;
    statistics.rtt = 96;
    statistics.downLoss = 3;
    // The teacher's figures, which a student's session keeps.
    statistics.remoteStatistics.append(
        {QStringLiteral("1"), ZQTRTCVideoStreamType::Big, 320, 240, 200, 15, 25});
    fromEngine([&](ZQTRTCCloudDelegate& e) {
        // The first report names user 77 as its local side and must be passed over. In the second
        // the empty id stands for the own link, and only its quality 2 reaches the window, as
        // level 4; the remote entry with 5 is left out.
        e.onNetworkQuality({QStringLiteral("77"), 1}, {});
        e.onNetworkQuality({QString(), 2}, {{QStringLiteral("77"), 5}});
        e.onStatistics(statistics);
    });
    takeReports();
    EXPECT_EQ(window.levels, QList<qint64>{4});
    EXPECT_EQ(window.cpu, QList<quint64>{37});
    // The pair holds the delay first and the loss second: rtt 96 and downLoss 3.
    EXPECT_EQ(window.delays, (QList<std::pair<quint64, quint64>>{{96, 3}}));
    // The adapter's own handling ran as well: 25 % loss is audio quality 3.
    EXPECT_EQ(session.totalCpuUsage(), 37.0);
    // Stops the test unless there is exactly one sample, since first() must not be called on an
    // empty array.
    ASSERT_EQ(session.qosHelper().rAudioStatusArr().size(), 1);
    EXPECT_EQ(session.qosHelper().rAudioStatusArr().first().toObject().value("quality"), 3);
    EXPECT_EQ(session.qosHelper().rAudioStatusArr().first().toObject().value("lost"), 25);
}

// The pairs sit on both sides of each limit: 10 and 11, 20 and 21, 30 and 31, 50 and 51. The upper
// limit belongs to the better quality, so a loss of 10 still gives 5. The function is static, so
// no session or fixture is needed.
TEST(TencentAudioQuality, LossMapsToQualityFiveDownToOne) {
    const std::pair<quint32, qint64> cases[] = {{0, 5},  {10, 5}, {11, 4}, {20, 4}, {21, 3},
                                                {30, 3}, {31, 2}, {50, 2}, {51, 1}, {100, 1}};
    for (const auto& [loss, quality] : cases)
        EXPECT_EQ(ZQTencentRtcKit::audioQualityByLoss(loss), quality) << loss;
}

} // namespace
