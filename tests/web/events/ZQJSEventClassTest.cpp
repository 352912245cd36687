// The catalogue's classes as the registry knows them: by class name under
// their wire names, each taking whatever parameters a page sends.
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

// One expected registry entry: the class name used for the lookup and the wire name it must lead
// to.
struct Registration {
    const char* className;
    const char* eventKey;
};

// Wire names are not unique: enterRoom belongs to ZQJSEnterRoomEvent, ZQMJSEnterRoomEvent and
// ZQRJSEnterRoomEvent, and pageReady to both ZQJSLoadedEvent and ZQJSPageReadyEvent. The tests
// therefore look classes up by class name, which has to match the registered one letter for
// letter. The table also feeds EveryClassTakesAnyParameters, so a row added here gets both checks.
const Registration kRegistrations[] = {
    {"ZQJSEnterRoomEvent", "enterRoom"},
    {"ZQJSLoadedEvent", "pageReady"},
    {"ZQJSSendAudiosToClientEvent", "sendAudiosToClient"},
    {"ZQJSUserStatusEvent", "userStatusUpdated"},
    {"ZQJSCameraEvent", "camera"},
    {"ZQJSMicrophoneEvent", "microphone"},
    {"ZQJSMoveCameraEvent", "moveCamera"},
    {"ZQOnlineUserEvent", "updateOnlineUserList"},
    {"ZQJSResizeEvent", "resizeCamera"},
    {"ZQJSResetCameraEvent", "resetCamera"},
    {"ZQJSAudioPlayEvent", "audioPlay"},
    {"ZQJSMixAudioEvent", "mixAudio"},
    {"ZQJSMultiAudioEvent", "multiAudio"},
    {"ZQJSSetVoumeEvent", "setVolume"},
    {"ZQJSMuteRemoteAudioEvent", "muteRemoteAudio"},
    {"ZQChangeTeacherEvent", "changeTeacherVideo"},
    {"ZQAddStudentEvent", "addStudent"},
    {"ZQCameraMoveStatusEvent", "cameraMoveStatus"},
    {"ZQJSEquipmentLimitEvent", "downGrading"},
    {"ZQClassroomStatusUpdatedEvent", "classroomStatusUpdated"},
    {"ZQJSLeaveClassEvent", "leaveRoom"},
    {"ZQJSForceEixtRoomEvent", "forceExitRoom"},
    {"ZQJSReChooseEpEvent", "restartChooseEpPoint"},
    {"ZQJSCameraListEvent", "cameraList"},
    {"ZQJSMicrophoneListEvent", "microphoneList"},
    {"ZQJSPlaybackListEvent", "playbackList"},
    {"ZQJSSelectCameraEvent", "selectCamera"},
    {"ZQJSSelectMicrophoneEvent", "selectMicrophone"},
    {"ZQJSSelectPlaybackEvent", "selectPlayback"},
    {"ZQJSAlertEvent", "alert"},
    {"ZQJSBenchmarkEvent", "benchmark"},
    {"ZQJSCpuUsageEvent", "equipmentLoad"},
    {"ZQJSEarphoneEvent", "headsetNoConnection"},
    {"ZQJSLoadingEvent", "loading"},
    {"ZQMJSLoginEvent", "login"},
    {"ZQMJSLogoutEvent", "logout"},
    {"ZQJSNativeDispatcherEvent", "nativeDispatcher"},
    {"ZQStudentOutOfClassEvent", "outOfTheClassroom"},
    {"ZQJSPageReadyEvent", "pageReady"},
    {"ZQJSRegisterReadyEvent", "registerReady"},
    {"ZQJSWebToastEvent", "toast"},
    {"ZQMJSEnterRoomEvent", "enterRoom"}, // inherits its superclass's key
    {"ZQPreClassTestEvent", "preClassTest"},
    {"ZQMStartResDownloadEvent", "startResDownload"},
    {"ZQMStopResDownloadEvent", "stopResDownload"},
    {"ZQMGetResDownloadStatsEvent", "getResDownloadStats"},
    {"ZQMGetNativeCacheStatsEvent", "getNativeCacheStats"},
    {"ZQJSReChooseEpEvent", "restartChooseEpPoint"},
    {"ZQJSNativeRoomPingResultEvent", "nativeRoomPingResult"},
    {"ZQMJSClassRoomToClientEvent", "classroomToClient"},
    {"ZQMJSClientToClassRoomEvent", "clientToClassroom"},
    {"ZQMJSClientToastEvent", "clientToast"},
    {"ZQMJSClientTipsEvent", "clientTips"},
    {"ZQMJSClientConfirmEvent", "clientConfirm"},
    {"ZQMJSShowHelpEvent", "showHelp"},
    {"ZQJSShowChineseCmdEvent", "showChineseCmd"},
    {"ZQJSSendCardEvent", "sendCard"},
    {"ZQJSInitCardEvent", "initCard"},
    {"ZQStageCountEvent", "stageCount"},
    {"ZQDragToStageEvent", "dragUserToStage"},
    {"ZQJSLockVideoEvent", "lockVideo"},
    {"ZQJSStartClassEvent", "classStart"},
    {"ZQJSVideoAdjustEvent", "videoAdjust"},
    {"ZQJSVoiceEvaluaEvent", "voiceEvalua"},
    {"ZQJSEvaluaCallBackEvent", "voiceEvaluaCallBack"},
    {"ZQJSCameraListEvent", "cameraList"},
    {"ZQJSMicrophoneListEvent", "microphoneList"},
    {"ZQJSPlaybackListEvent", "playbackList"},
    {"ZQJSSelectCameraEvent", "selectCamera"},
    {"ZQJSSelectMicrophoneEvent", "selectMicrophone"},
    {"ZQJSSelectPlaybackEvent", "selectPlayback"},
    {"ZQJSTestDeviceEvent", "testDevice"},
    {"ZQJSNewDeviceTestEvent", "newTestDevice"},
    {"ZQJSStartAudioRecordEvent", "startAudioRecord"},
    {"ZQJSNetworkQualityEvent", "networkQuality"},
    {"ZQJSPlayContinuousEvent", "playBySignal"},
    {"ZQJSRenderVideoEvent", "renderVideo"},
    {"ZQJSReplayTimeStartEvent", "timeReplayStart"},
    {"ZQJSTimeReplayPauseEvent", "timeReplayPause"},
    {"ZQRJSEnterRoomEvent", "enterRoom"},
    {"ZQRJSTimeJumpEvent", "timeReplayJump"},
};

TEST(EventRegistry, ClassesAreKnownByNameUnderTheirWireNames) {
    for (const Registration& r : kRegistrations) {
        const auto cls = ZQJSEventClass::named(QString::fromLatin1(r.className));
        // Stops at the first class that is not found, because the lines below dereference cls.
        ASSERT_TRUE(cls) << r.className;
        EXPECT_EQ(cls->eventKey, QString::fromLatin1(r.eventKey)) << r.className;
        // The factory makes the named class itself, not its base.
        const ZQJSBridgeEventPtr event = cls->make();
        // Compares characters; EXPECT_EQ on two C strings would compare addresses. The name comes
        // from the object's meta-object, so a factory that made the base class would be caught.
        // For ZQMJSEnterRoomEvent the wire name alone could not tell, as it is the same as its
        // superclass's.
        EXPECT_STREQ(event->modelMetaObject()->className(), r.className);
        // The key is kept in the registry entry and can be asked of an instance too; both have to
        // agree with the table.
        EXPECT_EQ(event->classEventKey(), QString::fromLatin1(r.eventKey)) << r.className;
    }
}

// Whatever a page sends, every class decodes what it can and can be written
// again; wrong types never stop a handler from running.
TEST(EventRegistry, EveryClassTakesAnyParameters) {
    // The payloads run from values that are no object at all, through a mixed array, to objects
    // whose members carry familiar names with the wrong kind of value: users as 5, an id that is
    // itself an object, a uid of -1, and a role of 1e300, which no built-in integer type can hold.
    const char* const odd[] = {
        "null",
        "0",
        R"("text")",
        "[1, null, \"x\", [], {}]",
        R"({"teacher": "T", "students": {"id": 1}, "users": 5, "videoLine": [], "action": 7})",
        R"({"teacher": {"id": {}}, "students": [null, 1, {"id": [1]}], "roomid": {}, "startTime": "soon"})",
        R"({"action": null, "uid": -1, "role": 1e300, "x": "NaN", "buttons": [1], "toasts": {}})",
        R"({"data": {"willScale": "x"}, "type": [], "deviceId": {}, "time": "NaN", "actionType": -5,
            "category": "many", "button": {"0": "OK"}, "openVad": [true], "cardList": 3})",
    };
    for (const Registration& r : kRegistrations) {
        for (const char* params : odd) {
            // Puts class and payload into any failure below. The std::string comes first because
            // two plain C strings cannot be joined with +.
            SCOPED_TRACE(std::string(r.className) + " " + params);
            const ZQJSBridgeEventPtr event = decoded(r.className, json(params));
            ASSERT_TRUE(event);
            // The result is not compared: what counts is that an event left half filled by odd
            // parameters can still be encoded without bringing the test down.
            event->encodeParams();
        }
    }
}

// The container's page events, whose handlers the container registers by wire name.
TEST(EventRegistry, ContainerEventsAreKnownUnderTheirWireNames) {
    for (const char* name :
         {"getAppEnv", "eventList", "returnToList", "openUrl", "cardRoomClient", "backFromClassroom",
          "clientOpenImSys", "bigScaleList", "trITtest", "networkSpeed"}) {
        // These events are given by wire name only, so the registered classes are tried one after
        // another until one has the key. Once found is true, the || skips the remaining lookups. A
        // wire name shared by several classes would pass as soon as one of them matches.
        bool found = false;
        for (const QString& cls : ZQJSEventClass::registeredClassNames())
            found = found || ZQJSEventClass::named(cls)->eventKey == name;
        EXPECT_TRUE(found) << name;
    }
}

} // namespace
