#pragma once

#include "FakeAudioCache.h"
#include "ManualTimerSource.h"
#include "RecordingLiveKit.h"
#include "ZQTestEnvironment.h"
#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "classroom/context/ZQClassroomContext.h"
#include "classroom/states/ZQClassRoomServices.h"
#include "media/logs/ZQAgoraLogManager.h"
#include "network/endpoints/choice/ZQChooseEpManager.h"

#include <QTemporaryDir>
#include <memory>

// What the web classroom's states and rooms and the device-test pages are
// made with in a test, over a test environment: a classroom context of its
// own, a display-sleep assertion that notes what it is asked, the Agora
// session over the local engine (or the adapters a test makes for the rooms),
// a quiet endpoint choice of the environment's and a clock the test sets.
struct ClassRoomTestServices {
    explicit ClassRoomTestServices(ZQTestEnvironment& environment)
        : env(environment) {}
    ClassRoomTestServices(const ClassRoomTestServices&) = delete;
    ClassRoomTestServices& operator=(const ClassRoomTestServices&) = delete;

    ZQLiveKitQosHelper::Services qosServices() {
        return {classroom,
                env.qos,
                env.user,
                counters,
                ZQWatchDog(testData.path()),
                [] { return 100.0; },
                [this] { return seconds; }};
    }
    ZQAgoraLiveKitServices agoraServices() {
        return {qosServices(), env.notifications, logs, env.rtcEngines, {5000, 30000}, {300, 400, 300}};
    }
    // Rooms get what `liveKits` makes, by default the program's adapters.
    ZQWebRoomServices roomServices() {
        return {{env.user, classroom, env.qos, displaySleep},
                classroom,
                [this](const ZQWebRoomMediaLine& line) {
                    lines.append(line);
                    return liveKits ? liveKits(line) : ZQWebRoomLiveKits::standard(agoraServices())(line);
                },
                audioPlaySwitch,
                [this] { return qRound64(std::exchange(seconds, seconds + clockStep) * 1000); },
                rejoinTimers};
    }

    ZQTestEnvironment& env;
    ZQClassroomContext classroom{
        std::make_unique<FakeAudioCache>(),
        {[] { return QStringLiteral("WIFI"); }, [] { return QStringLiteral("Test,1"); }}};
    ZQLiveKitSampleCounters counters;
    QTemporaryDir testData;
    QTemporaryDir logFolder;
    ZQAgoraLogManager logs{logFolder.path(), [] { return qint64(1700000000000); }};
    FakeDisplaySleepAssertion displaySleep;
    // Polls the signal node once at the start: a test sees no endpoint result
    // it did not give itself.
    ZQChooseEpManager chooseEp{env.sender, env.user, env.pinger, env.qos,
                               ZQChooseEpTimings{24 * 3600 * 1000}};
    ZQWebRoomLiveKitFactory liveKits;
    QList<ZQWebRoomMediaLine> lines;
    // The courseware audio switch, local as at start, and the cache it reads.
    ZQAudioPlaySwitch audioPlaySwitch;
    FakeAudioCache& audioCache() { return static_cast<FakeAudioCache&>(classroom.audioFileManager()); }
    double seconds = 1000;
    double clockStep = 0; // how far the clock moves at each reading
    QList<QWidget*> alertsOver;
    // The room information is never collected unless a test moves these on:
    // a collection runs on past its classroom and would outlive the test.
    ManualTimerSource roomInfoTimers;
    // The rooms' rejoin delays, which pass only as a test moves them on.
    ManualTimerSource rejoinTimers;
    ZQClassRoomServices services{roomServices(),
                                 env.user,
                                 chooseEp,
                                 [this](QWidget* controller, std::function<void()> exit) {
                                     alertsOver.append(controller);
                                     alertExit = std::move(exit);
                                 },
                                 agoraServices(),
                                 roomInfoTimers};
    std::function<void()> alertExit;
};
