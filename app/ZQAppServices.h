#pragma once

#include "ZQAppDeferredQosSink.h"
#include "ZQAppQosContext.h"
#include "ZQCrashCollectionPlace.h"
#include "ZQNativeClassroom.h"
#include "cache/ZQAudioFileCache.h"
#include "cache/ZQFileManager.h"
#include "cache/ZQWebDataHelper.h"
#include "cache/config/ZQCacheDataSingleton.h"
#include "cache/download/ZQCDFileManager.h"
#include "cache/download/ZQCDownloadManager.h"
#include "cache/manager/ZQCacheForReplayManager.h"
#include "cache/server/ZQLocalWebServerManager.h"
#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "classroom/context/ZQClassroomContext.h"
#include "classroom/states/ZQClassRoomServices.h"
#include "http/ZQAPIManager.h"
#include "http/ZQRequestManager.h"
#include "media/logs/ZQAgoraLogManager.h"
#include "network/database/DatabaseManager.h"
#include "network/device/ZQLocationManager.h"
#include "network/endpoints/choice/ZQChooseEpManager.h"
#include "network/ping/ZQSystemPinger.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/qos/ZQQoSManager.h"
#include "network/qos/ZQQosRecorder.h"
#include "network/reachability/ZQMNetworkReachabilityManager.h"
#include "network/reachability/ZQNetworkInformationMonitor.h"
#include "network/route/ZQSwitchRoute.h"
#include "network/time/ZQTimeNow.h"
#include "network/watch/ZQGlobalPing.h"
#include "panels/ClassType.h"
#include "panels/notices/ZQMToastManagerHolder.h"
#include "platform/desktop/ZQWorkspace.h"
#include "platform/keychain/ZQKeychainSecretStore.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/power/ZQDesktopDisplaySleepAssertion.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQTimerSource.h"
#include "session/ZQUserManager.h"
#include "speech/upload/ZQZOSManager.h"
#include "storage/AliOSSHelper.h"
#include "web/polling/ZQPollingManager.h"

#include <QSettings>
#include <QWebEngineProfile>
#include <memory>

// The program's composition root: makes every process-wide object once, in
// the order of the members below, and installs each behind its named accessor
// for as long as it lives. Everything else is handed what it uses by
// constructor. Needs the QApplication.
class ZQAppServices {
    template <class T> using Installed = typename ZQSharedObject<T>::Installation;

    // The log comes before anything that might write to it.
    struct Log {
        Log();
    } m_log;

public:
    explicit ZQAppServices(ZQCrashCollectionPlace crashCollection = ZQCrashCollectionPlace::standard());
    ~ZQAppServices();

    // The network work of the background (the reachability watch, the
    // public-host pings, the platform clock) waits for this call, so that it
    // does not compete with the first page for the main thread. Later calls
    // do nothing.
    void startBackgroundWork();
    ZQAppServices(const ZQAppServices&) = delete;
    ZQAppServices& operator=(const ZQAppServices&) = delete;

    ZQSettings settings;
    QSettings userDefaults;
    // Where crash reports are kept and the helper that zips them after a login.
    const ZQCrashCollectionPlace crashCollection;
    ZQNotificationCenter notifications;
    ZQRequestManager sender;
    ZQKeychainSecretStore secrets{QStringLiteral("Tandeo")};
    ZQUserManager user{sender, notifications, {userDefaults, secrets, ZQPlistStorage()}};
    ZQNetworkInformationMonitor reachability{ZQNetworkInformationMonitor::Start::OnRelease};
    ZQMNetworkReachabilityManager reachabilityObservers{reachability};
    ZQLocationManager location;
    DatabaseManager database{DatabaseManager::standardDirectory(), userDefaults};

private:
    Installed<ZQSettings> m_settings{settings};
    Installed<ZQRequestManager> m_sender{sender};
    Installed<ZQUserManager> m_user{user};
    Installed<ZQMNetworkReachabilityManager> m_reachabilityObservers{reachabilityObservers};
    Installed<ZQLocationManager> m_location{location};
    Installed<DatabaseManager> m_database{database};

public:
    ZQTimeNow time{sender, user, {}, ZQTimeNow::Start::OnStart};
    // The courseware cache: what the platform told it, the index of the cached
    // files (whose purge the first container's view load schedules) and their
    // folders. They record through the QoS recorder, made further down;
    // nothing records before it exists.
    ZQAppDeferredQosSink cacheQos{[this]() -> ZQQosSink& { return qos; }};
    ZQCacheDataSingleton cacheData;
    ZQWebDataHelper webData{database, cacheData, cacheQos, ZQFileManager::cachesDirectory()};
    ZQFileManager cacheFiles{webData, cacheQos};
    // The classroom the user is in, with the courseware audio cache it owns.
    ZQClassroomContext classroom{std::make_unique<ZQAudioFileCache>(cacheFiles, cacheQos)};
    ZQAppQosContext qosContext;
    ZQQoSManagerHolder qosManager;
    ZQQosRecorder qos;
    ZQSwitchRoute route;
    std::shared_ptr<ZQPinger> pinger = std::make_shared<ZQSystemPinger>();
    // The media endpoint choice of the classroom being served.
    ZQChooseEpManager chooseEp{sender, user, pinger, qos};
    ZQPreClassTestContext preClassTest{sender, pinger, location, user};
    ZQGlobalPing watch;
    ZQPollingManager polling{sender};
    // The development builds' environment loader; nothing in the program calls it.
    ZQAPIManager developerEnvironment;
    // The object-storage client of the class upload.
    std::unique_ptr<ZQOSSClient> objectStorage = AliOSSHelper::makeClient();
    // The media engine's log files, named by the server's time.
    ZQAgoraLogManager agoraLogs{ZQAgoraLogManager::standardLogPath(),
                                [this] { return time.correctedTimestamp(); }};
    // The pages' browser data, kept on disk between runs.
    std::unique_ptr<QWebEngineProfile> browserProfile;
    // Where lesson audio is played from; the tool menu flips it.
    ZQAudioPlaySwitch audioPlaySwitch;
    // Links and settings opened outside the program.
    ZQWorkspace workspace;
    // The local HTTPS server of cached courseware, which no page starts, and
    // the replay's pre-loading of a lesson's courseware, which nothing calls.
    ZQLocalWebServerManager localServer{cacheData, cacheFiles};
    ZQCacheForReplayManager replayCache{{sender, user, cacheData, webData, cacheFiles, qos}};
    // The resumable downloads' registry over the user's caches folder, which
    // nothing in the program asks for.
    std::shared_ptr<ZQCDownloadManager> downloads =
        ZQCDownloadManager::make(ZQCDFileManager::standardCachesFolder());
    // The classroom's notices behind their shared accessor; each classroom
    // window shows its own.
    ZQMToastManagerHolder toasts{ZQTimerSource::system()};
    // What every speech upload of the run shares: the lane its transfers go
    // through and the Kodo region hosts already asked for.
    ZQZOSUploadLane speechUploadLane{ZQZOSManager::maxConcurrentUploadCount()};
    std::shared_ptr<ZQKodoRegionHosts> kodoRegions = std::make_shared<ZQKodoRegionHosts>();
    // The display kept awake while the user is in a classroom's channel.
    ZQDesktopDisplaySleepAssertion displaySleep{QDBusConnection::sessionBus(), QDBusConnection::systemBus()};
    ZQLiveKitSampleCounters mediaSamples;
    // The media engines' meeting place and each vendor face's shared engine.
    ZQRtcSharedEngines rtcEngines;
    // What the Agora sessions of the rooms and of the device-test pages are made of.
    ZQAgoraLiveKitServices agoraSessions{
        {classroom, qos, user, mediaSamples, ZQWatchDog()}, notifications, agoraLogs, rtcEngines};
    // The web classroom's page states and rooms and the device-test pages;
    // courseware audio follows the tool menu's switch, and a forced exit goes
    // through the class-type alert.
    ZQClassRoomServices classRoom{{{user, classroom, qos, displaySleep},
                                   classroom,
                                   ZQWebRoomLiveKits::standard(agoraSessions),
                                   audioPlaySwitch},
                                  user,
                                  chooseEp,
                                  [this](QWidget* controller, std::function<void()> exit) {
                                      ClassType::showClassTypeAlert(controller, classroom, user,
                                                                    std::move(exit));
                                  },
                                  agoraSessions};
    // The native classroom window of classroom pages, with its tiles and speech scoring.
    ZQNativeClassroom nativeClassroom{*this};

private:
    Installed<ZQTimeNow> m_time{time};
    Installed<ZQQoSManagerHolder> m_qosManager{qosManager};
    Installed<ZQSwitchRoute> m_route{route};
    Installed<ZQChooseEpManager> m_chooseEp{chooseEp};
    Installed<ZQGlobalPing> m_watch{watch};
    Installed<ZQPollingManager> m_polling{polling};
    Installed<ZQAPIManager> m_developerEnvironment{developerEnvironment};
    Installed<ZQOSSClient> m_objectStorage{*objectStorage};
    Installed<ZQAgoraLogManager> m_agoraLogs{agoraLogs};
    Installed<ZQAudioPlaySwitch> m_audioPlaySwitch{audioPlaySwitch};
    Installed<ZQCacheDataSingleton> m_cacheData{cacheData};
    Installed<ZQWebDataHelper> m_webData{webData};
    Installed<ZQLocalWebServerManager> m_localServer{localServer};
    Installed<ZQCacheForReplayManager> m_replayCache{replayCache};
    Installed<ZQCDownloadManager> m_downloads{*downloads};
    Installed<ZQMToastManagerHolder> m_toasts{toasts};

    bool m_backgroundStarted = false;
};
