#pragma once

// Every user-default key the program reads or writes, spelled once. User
// defaults are QSettings in the program's own scope; the "registered" ones
// live for the run only (ZQRegisteredDefaults).
namespace ZQUserDefaultsKeys {

// The user record {UserType: role}, and the user id after each profile fetch.
inline constexpr const char* UserInfo = "TANDEO_USERINFO";
inline constexpr const char* UserType = "TANDEO_USERINFO_TYPE";
inline constexpr const char* UserId = "TANDEO_USERINFO_UID";
// The account of the login token in the secret store (and, in records written
// by earlier builds, the token's key inside the user record).
inline constexpr const char* UserToken = "TANDEO_USERINFO_TOKEN";
// The device id made once and kept.
inline constexpr const char* DeviceId = "OSTRELUUID";
// The version of the database file in use.
inline constexpr const char* DatabaseVersion = "ZQDatabaseVersionKey";
// QoS records carried from one launch into the next.
inline constexpr const char* QosLaunchList = "ZQQosEventCache";
// The developer environment: the configuration key and the cache switch.
inline constexpr const char* ConfigurationRoute = "configurationKey";
inline constexpr const char* ConfigurationCacheAllowed = "switchCacheAllowed";
// Registered by every web container for the run: the browser's user agent.
inline constexpr const char* UserAgent = "UserAgent";
inline constexpr const char* WebUserAgent = "webUserAgent";
// The testers' menus: the ticked item of the line menu, and the line check's
// outcome (flags per probed host and the best line).
inline constexpr const char* MenuItemTag = "MENU_ITEM_TAG";
inline constexpr const char* DnsBaidu = "baidu";
inline constexpr const char* DnsFrontEnd = "frontEnd";
inline constexpr const char* DnsBackEnd = "backEnd";
inline constexpr const char* DnsLine1 = "line1";
inline constexpr const char* DnsLine2 = "line2";
inline constexpr const char* DnsLine4 = "line4";
inline constexpr const char* DnsBestLine = "bestLine";
// The id of the last timeslot the teacher answered in the stand-by prompt.
inline constexpr const char* CheckedTimeslotId = "checkedTimeslotId";
// Written false at start: the browser's developer tools open in a window of their own.
inline constexpr const char* WebInspectorStartsAttached =
    "__WebInspectorPageGroupLevel1__.WebKit2InspectorStartsAttached";

// Per-classroom records of the native classroom, each kind as the JSON text of
// its records by key: all students on stage, tiles in big video mode, class
// begun.
inline constexpr const char* RoomStrategy = "ZQ_ROOM_STRATEGY_KEY";
inline constexpr const char* BigModeStrategy = "ZQ_USER_BIGMODE_KEY";
inline constexpr const char* RoomStateStrategy = "ZQ_ROOM_STATE_KEY";
// A crash was captured and its reports are not uploaded yet.
inline constexpr const char* TandeoCrashed = "ZQTandeoCrashed";
// The mute records of one own user: this prefix followed by the user id.
inline constexpr const char* MuteRecordPrefix = "ZQMSSRecordKey";
// A help request was sent from the classroom ("%1") by the user ("%2").
inline constexpr const char* HelpSentFormat = "%1-%2";

} // namespace ZQUserDefaultsKeys
