/*
 * Checks a table of event class names against the registry. Each name is looked up through
 * ZQJSEventClass, the entry's key is compared with the table, and the entry then makes an event
 * whose own class name and key must match as well. The lookup goes by class name because keys are
 * not unique: two rows share "enterRoom" and two share "pageReady".
 */
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

struct Registration {
    const char* className;
    const char* eventKey;
};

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
};

TEST(EventRegistry, ClassesAreKnownByNameUnderTheirWireNames) {
    for (const Registration& r : kRegistrations) {
        const auto cls = ZQJSEventClass::named(QString::fromLatin1(r.className));
        // Stops the test at the first unknown name, since the lines below dereference the entry.
        ASSERT_TRUE(cls) << r.className;
        EXPECT_EQ(cls->eventKey, QString::fromLatin1(r.eventKey)) << r.className;
        // The factory makes the named class itself, not its base.
        const ZQJSBridgeEventPtr event = cls->make();
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(event->modelMetaObject()->className(), r.className);
        // The key is checked again on the event, so a class entry and its instances cannot
        // disagree about it.
        EXPECT_EQ(event->classEventKey(), QString::fromLatin1(r.eventKey)) << r.className;
    }
}

} // namespace
