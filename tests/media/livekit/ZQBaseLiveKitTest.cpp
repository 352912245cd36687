// The media interface: what the bare interface answers, and the duties the
// engine adapters share, driven by a test adapter that reports as an engine
// would, from the engine's threads where that matters.
#include "media/livekit/ZQBaseLiveKit.h"
#include "ManualTimerSource.h"
#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "media/livekit/ZQMAgoraProtocol.h"
#include "media/sdk/ZQLiveSDKUtils.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/threading/ZQMainThread.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// An adapter whose engine leaves and ends without fuss.
class TestLiveKit : public ZQBaseLiveKit {
public:
    using ZQBaseLiveKit::deviceItems;
    using ZQBaseLiveKit::emitEvent;
    using ZQBaseLiveKit::isAudioTimerActive;
    using ZQBaseLiveKit::listDevices;
    using ZQBaseLiveKit::mySelfHasJoin;
    using ZQBaseLiveKit::pendingCaptureWatchdogs;
    using ZQBaseLiveKit::reportAudioVolumes;
    using ZQBaseLiveKit::reportCameraReady;
    using ZQBaseLiveKit::reportConnectionLost;
    using ZQBaseLiveKit::reportConnectionRecovered;
    using ZQBaseLiveKit::reportOwnJoin;
    using ZQBaseLiveKit::scheduleCaptureWatchdog;
    using ZQBaseLiveKit::ZQBaseLiveKit;

    // Differs from the bare interface's "1.0.0", so the heartbeat test can tell that the adapter's
    // version reached the record.
    QString getVersion() const override { return QStringLiteral("3.0.1"); }

protected:
    // The 0 must come back through `leaveLiveChannel`, which the session-ending test checks.
    qint64 leaveEngineChannel() override { return 0; }
    // Completes at once. The check is needed because sessions are also destroyed with an empty
    // completion.
    void destroyEngine(const Completion& completion) override {
        if (completion)
            completion(0);
    }
};

// The thread is noted while the handler runs; asking later, in the test body, would always give
// the main thread.
struct Received {
    ZQLiveKitEvent event;
    bool onMainThread;
};

class LiveKitTest : public ::testing::Test {
protected:
    // The session's timers run on `timers`, whose time the test moves on.
    template <class Kit = TestLiveKit>
    std::unique_ptr<Kit> makeKit(qint64 type = ZQBaseLiveKit::Agora,
                                 ZQBaseLiveKitOptions options = {300, 300}) {
        // Both options default to 300, and the tests count on it: the camera watchdog and the
        // silence timer each fall due after exactly 300 ms of `timers`.
        auto kit = std::make_unique<Kit>(4242, QStringLiteral("chan-9"), type, media.services(),
                                         media.env.notifications, options, nullptr, timers);
        // The handler writes into the fixture, which outlives the kits because each test holds its
        // kit as a local.
        kit->setEventHandler([this](const ZQLiveKitEvent& event) {
            received.append({event, ZQMainThread::isMainThread()});
        });
        return kit;
    }

    // The codes in order of arrival, so that comparing lists also checks the order and that
    // nothing extra came.
    QList<quint64> codes() const {
        QList<quint64> list;
        for (const Received& r : received)
            list.append(r.event.eventType);
        return list;
    }
    // The sub-events of the whole records handed to the QoS sink, in order.
    QStringList engineRecords() const {
        // A missing record still takes a place, as "(none)", so it shows up in a comparison rather
        // than shifting the rest unnoticed.
        QStringList names;
        for (const ZQQosEventPtr& record : media.env.qos.events())
            names.append(record ? record->subEvent() : QStringLiteral("(none)"));
        return names;
    }
    // Read from the sink's other list, `entries()`; a connection loss before the join appears in
    // `engineRecords` but not here.
    QStringList classroomRecords() const {
        QStringList names;
        for (const auto& entry : media.env.qos.entries())
            names.append(entry.subEvent);
        return names;
    }

    MediaTestServices media;
    ManualTimerSource timers;
    QList<Received> received;
};

// Made from the base class itself, so each call reaches its default: -1 for an operation, no list
// for the devices.
TEST_F(LiveKitTest, TheBareInterfaceSupportsNothing) {
    auto kit = makeKit<ZQBaseLiveKit>();
    EXPECT_EQ(kit->getVersion(), "1.0.0");
    EXPECT_EQ(kit->currentSDKType(), ZQBaseLiveKit::Agora);
    EXPECT_EQ(kit->myselfId(), 4242u);
    EXPECT_EQ(kit->channelId(), "chan-9");
    for (const qint64 code :
         {kit->setupLocalPreview(nullptr), kit->joinLiveChannel(4242), kit->leaveLiveChannel(),
          kit->setupRemoteCanvas(nullptr, 7), kit->setAudioEnable(true), kit->setVideoEnable(false),
          kit->muteLocalStream(1, true), kit->muteRemoteStream(2, 7, true),
          qint64(kit->setSelectedDevice(ZQDeviceItem{})), kit->restoreVideoEncoderConfigration(),
          kit->configureVideoEncoder(320, 240, 15, 200)})
        EXPECT_EQ(code, -1);

    // Each completion must run once and before its call returns, since the three codes are
    // compared straight away.
    QList<qint64> completions;
    kit->loadLiveKit([&](qint64 code) { completions.append(code); });
    kit->loadLiveKit(QStringLiteral("app"), [&](qint64 code) { completions.append(code); });
    kit->destroyLiveKit([&](qint64 code) { completions.append(code); });
    EXPECT_EQ(completions, (QList<qint64>{-1, -1, -1}));
    // The check inside the lambda would pass unseen if the lambda never ran; this flag proves that
    // it did.
    bool listed = false;
    kit->enumerateDevices(ZQDeviceItem::Camera, [&](std::optional<ZQBaseLiveKit::DeviceList> devices) {
        listed = true;
        EXPECT_FALSE(devices);
    });
    EXPECT_TRUE(listed);

    // Completions a caller leaves out are simply not called.
    kit->loadLiveKit({});
    kit->loadLiveKit(QStringLiteral("app"), {});
    kit->destroyLiveKit({});
    kit->enumerateDevices(ZQDeviceItem::Speaker, {});
    kit->audioPlayMixing("a.mp3", false, 0);
    kit->playEffect(1, "b.mp3", 1, true);
    EXPECT_TRUE(received.isEmpty());
}

// Reports made on another thread reach the handler only once the main thread runs its events,
// which `waitFor` does. They must keep the order in which the engine made them.
TEST_F(LiveKitTest, EngineReportsReachTheHandlerOnTheMainThreadOnly) {
    auto kit = makeKit();
    std::thread engine([&] {
        kit->emitEvent(ZQLiveKitEvent::UserJoined, QVariant::fromValue<quint64>(7));
        kit->reportOwnJoin();
        kit->reportAudioVolumes({{0, 12}}, 12);
    });
    engine.join();
    ASSERT_TRUE(TestSupport::waitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(codes(), (QList<quint64>{ZQLiveKitEvent::UserJoined, ZQLiveKitEvent::ConnectionUp,
                                       ZQLiveKitEvent::AudioVolume}));
    for (const Received& r : received)
        EXPECT_TRUE(r.onMainThread) << r.event.eventType;
    EXPECT_TRUE(kit->mySelfHasJoin());

    // With an empty handler an event is dropped. On the main thread delivery happens within the
    // call, so the size can be checked at once.
    kit->setEventHandler({});
    kit->emitEvent(ZQLiveKitEvent::UserOffline, QVariant::fromValue<quint64>(7));
    EXPECT_EQ(received.size(), 3);
}

// The calls come from the engine's thread, but the helper may only change on the main thread. The
// samples 40, 41 and 42 leave one entry in the CPU array, and the usage reads 42, the last of
// them.
TEST_F(LiveKitTest, StatisticsFromAnEngineThreadReachTheHelperOnTheMainThread) {
    auto kit = makeKit();
    std::thread engine([&] {
        kit->saveNetworkForUser(7, 1, 2);
        for (int i = 0; i < 3; ++i)
            kit->reportRtcStats(40 + i);
    });
    engine.join();
    // Nothing touched the helper from the engine's thread.
    EXPECT_TRUE(kit->qosHelper().networkArray().isEmpty());
    // Must come before `waitFor`: until the main thread runs its events, the joined thread's
    // reports are still waiting.
    EXPECT_FALSE(kit->qosHelper().totalCpuUsage());
    ASSERT_TRUE(TestSupport::waitFor([&] { return kit->qosHelper().arrayCPU().size() == 1; }));
    EXPECT_EQ(kit->qosHelper().networkArray().size(), 1);
    EXPECT_EQ(kit->totalCpuUsage(), 42);
}

// The clock moves only by `advance`, so the limit is checked to the millisecond: nothing at 299,
// the failure at 300. A watchdog that has fired no longer counts as pending.
TEST_F(LiveKitTest, TheCameraWatchdogReportsNoCamera) {
    auto kit = makeKit();
    kit->scheduleCaptureWatchdog();
    timers.advance(299);
    EXPECT_TRUE(received.isEmpty());
    timers.advance(1);
    ASSERT_TRUE(!received.isEmpty());
    EXPECT_EQ(codes(), QList<quint64>{ZQLiveKitEvent::CameraNotReady});
    EXPECT_EQ(received[0].event.obj.value<ZQLiveSDKError>(), ZQLiveSDKUtils::errorWith(1003));
    EXPECT_EQ(kit->pendingCaptureWatchdogs(), 0);
}

// The watchdogs are set at 0 and 20 ms and would fall due at 300 and 320. Moving on to 420 passes
// both, so one left running would add a `CameraNotReady`.
TEST_F(LiveKitTest, ACameraReadyCancelsEveryPendingWatchdog) {
    for (const qint64 type : {ZQBaseLiveKit::Agora, ZQBaseLiveKit::Tencent}) {
        SCOPED_TRACE(type);
        // Both engine types run on the same fixture, so the events and records of the first round
        // must go before the second.
        received.clear();
        media.env.qos.clear();
        auto kit = makeKit(type);
        kit->scheduleCaptureWatchdog();
        timers.advance(20);
        kit->scheduleCaptureWatchdog();
        EXPECT_EQ(kit->pendingCaptureWatchdogs(), 2);
        kit->reportCameraReady();
        timers.advance(400);
        EXPECT_EQ(codes(), QList<quint64>{ZQLiveKitEvent::CameraReady});
        EXPECT_FALSE(received[0].event.obj.isValid());
        EXPECT_EQ(engineRecords(),
                  QStringList{type == ZQBaseLiveKit::Agora ? "AGORA_CAMERA_READY" : "TENCENT_CAMERA_READY"});
    }
}

// A session that ends, however it ends, reports no camera or microphone
// failure afterwards.
TEST_F(LiveKitTest, LeavingOrEndingTheSessionCancelsItsTimers) {
    // The endings take the owning pointer by reference because "delete" resets it; the kit may
    // therefore be gone when `end` returns.
    const std::pair<const char*, std::function<void(std::unique_ptr<TestLiveKit>&)>> endings[] = {
        {"leave", [](std::unique_ptr<TestLiveKit>& kit) { EXPECT_EQ(kit->leaveLiveChannel(), 0); }},
        {"destroy", [](std::unique_ptr<TestLiveKit>& kit) { kit->destroyLiveKit({}); }},
        {"delete", [](std::unique_ptr<TestLiveKit>& kit) { kit.reset(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        received.clear();
        auto kit = makeKit();
        kit->scheduleCaptureWatchdog();
        // The own volume of 0 starts the silence timer, so both timers are running when the
        // session ends.
        kit->reportAudioVolumes({{0, 0}}, 0);
        timers.advance(10);
        // Drops the volume event just reported; only what comes after the ending may count.
        received.clear();
        end(kit);
        // Goes to 410 ms, past the 300 at which either timer would have fired.
        timers.advance(400);
        EXPECT_TRUE(received.isEmpty()) << received.size();
        if (kit) {
            EXPECT_EQ(kit->pendingCaptureWatchdogs(), 0);
            EXPECT_FALSE(kit->isAudioTimerActive());
        }
    }
}

// Uid 0 is the user's own entry and the only one that counts. Its volume 0 starts the timer, 1 up
// to the engine's ceiling stops it, and a value above the ceiling changes nothing. The ceiling is
// 255 for Agora and 100 for Tencent, so 101 stops the timer for the first but not for the second.
TEST_F(LiveKitTest, TheSilenceTimerFollowsTheOwnVolume) {
    struct Step {
        QList<ZQAudioVolumeInfo> speakers;
        bool running;
    };
    struct Case {
        const char* name;
        qint64 type;
        QList<Step> steps;
    };
    // In the first case user 7 is loud at 80 while the own volume is 0, and the timer still
    // starts. In "noOwnEntryLeavesIt" neither a list of others nor an empty list stops a running
    // timer.
    const Case cases[] = {
        {"silenceStartsAVoiceStops", ZQBaseLiveKit::Agora, {{{{7, 80}, {0, 0}}, true}, {{{0, 1}}, false}}},
        {"agoraCeilingStops", ZQBaseLiveKit::Agora, {{{{0, 0}}, true}, {{{0, 255}}, false}}},
        {"aboveAgoraCeilingLeavesIt", ZQBaseLiveKit::Agora, {{{{0, 0}}, true}, {{{0, 256}}, true}}},
        {"tencentCeilingStops", ZQBaseLiveKit::Tencent, {{{{0, 0}}, true}, {{{0, 100}}, false}}},
        {"aboveTencentCeilingLeavesIt", ZQBaseLiveKit::Tencent, {{{{0, 0}}, true}, {{{0, 101}}, true}}},
        {"noOwnEntryLeavesIt",
         ZQBaseLiveKit::Agora,
         {{{{0, 0}}, true}, {{{7, 0}, {8, 90}}, true}, {{}, true}}},
        {"othersAloneStartNothing", ZQBaseLiveKit::Agora, {{{{7, 0}}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new kit for each case, so that no timer runs before its first step.
        auto kit = makeKit(c.type);
        for (const Step& step : c.steps) {
            kit->reportAudioVolumes(step.speakers, 0);
            EXPECT_EQ(kit->isAudioTimerActive(), step.running);
        }
    }
}

// Each silent report starts the 300 ms anew. The twelfth comes at 330 ms and the loop ends at 360,
// so 270 ms remain: 269 more bring nothing, and one more brings the failure. The error carries a
// different code for each engine.
TEST_F(LiveKitTest, SilenceReportsKeepRestartingTheTimerUntilTheyStop) {
    for (const auto& [type, engineCode] : {std::pair{qint64(ZQBaseLiveKit::Agora), qint64(1018)},
                                           std::pair{qint64(ZQBaseLiveKit::Tencent), qint64(-1302)}}) {
        SCOPED_TRACE(type);
        received.clear();
        auto kit = makeKit(type);
        for (int i = 0; i < 12; ++i) {
            kit->reportAudioVolumes({{0, 0}}, 0);
            timers.advance(30); // 360 ms of silence, each report well within the 300 ms
        }
        EXPECT_FALSE(codes().contains(ZQLiveKitEvent::MicrophoneSilent));
        timers.advance(269);
        EXPECT_FALSE(codes().contains(ZQLiveKitEvent::MicrophoneSilent));
        timers.advance(1);
        ASSERT_TRUE(codes().contains(ZQLiveKitEvent::MicrophoneSilent));
        // The volume reports were received too, so the failure is looked for at the end of the
        // list.
        EXPECT_EQ(received.last().event.obj.value<ZQLiveSDKError>(), ZQLiveSDKUtils::errorWith(engineCode));
    }
}

// The third uid does not fit in 32 bits, so one cut short on the way would show. It is below 2^53,
// so the double that JSON holds still gives it exactly. The own entry keeps uid 0.
TEST_F(LiveKitTest, AVolumeReportBecomesTheIndicateAudioEvent) {
    auto kit = makeKit();
    kit->reportAudioVolumes({{7, 30}, {0, 200}, {4294967296123, 3}}, 233);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].event.eventType, ZQLiveKitEvent::AudioVolume);
    // The payload is held as the base event pointer; the cast gives null for another kind of
    // event, which the assertion catches before it is used.
    const auto event =
        std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(received[0].event.obj.value<ZQJSBridgeEventPtr>());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventName, "indicateAudio");
    EXPECT_EQ(event->totalVolume, 233);
    // Must run before the comparison, which looks at the encoded form in `params`.
    event->encodeParams();
    EXPECT_EQ(event->params,
              QJsonArray({QJsonObject{{"uid", 7}, {"volume", 30}}, QJsonObject{{"uid", 0}, {"volume", 200}},
                          QJsonObject{{"uid", 4294967296123.0}, {"volume", 3}}}));
}

// A loss counts as a drop for the classroom only after the own join. The session then goes from up
// to lost and up again, and recovery is announced with the same `ConnectionUp` as the join.
TEST_F(LiveKitTest, TheConnectionStateFollowsJoinLossAndRecovery) {
    auto kit = makeKit();
    // Lost before any join: only the loss is recorded.
    kit->reportConnectionLost();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(classroomRecords().isEmpty());
    EXPECT_EQ(engineRecords(), QStringList{"AGORA_CONNECTION_LOST"});

    kit->reportOwnJoin();
    // Gives the session a CPU usage before the drop, which the drop's classroom record must carry
    // as `cpu_usage`.
    kit->reportRtcStats(20);
    kit->reportConnectionLost();
    EXPECT_FALSE(kit->mySelfHasJoin());
    kit->liveKitInterupt();
    // The test's clock counts seconds and the summary milliseconds, so a break of 4 becomes 4000.
    media.seconds += 4;
    kit->reportConnectionRecovered();
    EXPECT_TRUE(kit->mySelfHasJoin());

    EXPECT_EQ(codes(), (QList<quint64>{ZQLiveKitEvent::ConnectionUp, ZQLiveKitEvent::ConnectionLost,
                                       ZQLiveKitEvent::ConnectionUp}));
    EXPECT_EQ(classroomRecords(), (QStringList{"AGORA_DROP_CONNECTION", "AGORA_DROP_RECONNECT"}));
    EXPECT_EQ(media.env.qos.entries()[0].params["cpu_usage"], 20);
    // Holds both losses, including the one before the join, while the classroom records hold a
    // single drop.
    EXPECT_EQ(engineRecords(), (QStringList{"AGORA_CONNECTION_LOST", "AGORA_CONNECTION_LOST",
                                            "AGORA_REJOIN_CHANNEL_SUCCESS"}));
    const QJsonObject summary = media.summary();
    // One, not two: the loss before the join is no break.
    EXPECT_EQ(summary["agoraBreakTimes"], 1);
    EXPECT_EQ(summary["agoraBreakDuration"], 4000);
}

// The tick is posted as a notification and handled before `post` returns, so there is nothing to
// wait for. It yields both a quality event for the handler and a trace record for the sink.
TEST_F(LiveKitTest, TheTraceTickSendsTheHeartbeatWhileTheSessionLives) {
    auto kit = makeKit();
    kit->saveNetworkForUser(0, 1, 1);
    media.env.notifications.post(QLatin1String(ZQNotificationNames::TraceTime), QVariant(),
                                 {{QLatin1String(ZQNotificationNames::TraceTimeInfoKey), 0}});
    EXPECT_EQ(codes(), QList<quint64>{ZQLiveKitEvent::SystemQuality});
    EXPECT_TRUE(received[0].event.obj.toJsonObject().contains("network"));
    ASSERT_EQ(engineRecords(), QStringList{"AGORA_REALTIME_TRACE"});
    EXPECT_EQ(media.env.qos.events()[0]->params["agora_sdk_version"], "3.0.1");

    // A session that is gone must no longer hear the tick; one still subscribed would be called
    // after its end. Both counts therefore stay at 1.
    kit.reset();
    media.env.notifications.post(QLatin1String(ZQNotificationNames::TraceTime));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(engineRecords().size(), 1);
}

TEST_F(LiveKitTest, DeviceListsComeAtOnceOrLaterOnTheMainThread) {
    // The ids are deliberately out of alphabetical order, so a list that was sorted on the way
    // would fail.
    const QList<std::pair<QString, QString>> engineDevices{{"usb-1", "Cam A"}, {"usb-0", "Cam B"}};
    // Atomic because the query writes them from a pool thread while the test reads them on the
    // main one.
    std::atomic<bool> queriedOnMain{true};
    std::atomic<int> queries{0};
    auto query = [&] {
        ++queries;
        queriedOnMain = ZQMainThread::isMainThread();
        return TestLiveKit::deviceItems(ZQDeviceItem::Camera, engineDevices);
    };

    std::optional<ZQBaseLiveKit::DeviceList> listed;
    // With `false` the query and the completion both run inside the call, so `listed` is set when
    // it returns.
    TestLiveKit::listDevices(query, false,
                             [&](std::optional<ZQBaseLiveKit::DeviceList> devices) { listed = devices; });
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ(listed->at(0).deviceId, "usb-1");
    EXPECT_EQ(listed->at(0).deviceName, "Cam A");
    EXPECT_EQ(listed->at(1).deviceId, "usb-0");
    EXPECT_EQ(listed->at(1).deviceType, ZQDeviceItem::Camera);

    listed.reset();
    bool completedOnMain = false;
    TestLiveKit::listDevices(query, true, [&](std::optional<ZQBaseLiveKit::DeviceList> devices) {
        completedOnMain = ZQMainThread::isMainThread();
        listed = devices;
    });
    // Holds however fast the query is: the completion needs the main thread, which runs no events
    // before `waitFor`.
    EXPECT_FALSE(listed);
    ASSERT_TRUE(TestSupport::waitFor([&] { return listed.has_value(); }));
    EXPECT_TRUE(completedOnMain);
    EXPECT_FALSE(queriedOnMain);
    EXPECT_EQ(listed->size(), 2);

    // With nobody to answer, the query is not run at all, so the count stays at 2: one from the
    // direct call and one from the later one.
    TestLiveKit::listDevices(query, true, {});
    // A query wrongly started would still be running or waiting in the pool; letting the pool
    // finish first makes the count final. It also keeps such a query from outliving the locals it
    // refers to.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_EQ(queries, 2);
}

// Quality 1 gives 5 and quality 6 gives 0. The subtraction holds only from 1 to 6: for 0 it would
// give 6, and for 7 it would go below zero, so both must give 0 instead.
TEST(NativeLiveKit, TheWindowsNetworkLevelIsSixLessTheQuality) {
    const std::pair<quint64, qint64> levels[] = {{0, 0}, {1, 5}, {2, 4}, {3, 3},
                                                 {4, 2}, {5, 1}, {6, 0}, {7, 0}};
    for (const auto& [quality, level] : levels)
        EXPECT_EQ(ZQMAgoraProtocol::networkQualityLevel(quality), level) << quality;
}

} // namespace
