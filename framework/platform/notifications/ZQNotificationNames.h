#pragma once

#include "ZQBuildDefaults.h"

// Every notification name the program posts or observes, spelled once.
namespace ZQNotificationNames {

// A page logged the user in (no object); the name is a build setting shared with the program.
inline constexpr const char* Login = ZQ_LOGIN_NOTIFICATION;
// The profile fetch ended, successful or not; the object is the user's uid (0 when unknown).
inline constexpr const char* UpdateUserId = "ZQUpdateUserIdNotification";
// The line changed; the object is the home URL to load again.
inline constexpr const char* SwitchRoute = "ZQSwitchRouteNotification";
// The 30 s trace tick; its user information holds TraceTimeInfoKey.
inline constexpr const char* TraceTime = "ZQTraceTimeNotification";
inline constexpr const char* TraceTimeInfoKey = "ZQTraceTimeInfoKey";
// The tool menu asks the main web container to reload its page.
inline constexpr const char* MacWebReload = "ZQMacWebReloadNotification";
// The tool menu's reset: every top web container logs the page user out.
inline constexpr const char* MacToolReset = "ZQMacToolResetNotification";
// A page state asks the main web container for the home page.
inline constexpr const char* MainWebLoadHome = "ZQMainWebLoadHomeNotification";
// The web classroom's media engine is to change: the classroom page reloads.
// The name is spelled as the platform's clients have always spelled it.
inline constexpr const char* SwitchSdkType = "ZQSwitchSdkTypeNotificatio";
// The teacher's tile of a student saw that student's microphone or mouse
// permission change.
inline constexpr const char* StudentMicrophone = "ZQMStudentuMicoNotification";
inline constexpr const char* StudentMouse = "ZQMStudentuMouseNotification";
// The teacher's own tile changed all students' microphones or mice; the object
// is a boolean, true when all are now closed or forbidden.
inline constexpr const char* TeacherChangeMicrophones = "ZQMMathTeacherChangeMicphonesState";
inline constexpr const char* TeacherChangeMice = "ZQMMathTeacherChangeMouseState";

} // namespace ZQNotificationNames
