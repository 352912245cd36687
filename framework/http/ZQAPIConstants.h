#pragma once

#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QString>

// The platform's endpoints. Each is its host role's base URL from the settings
// (scheme, host and optional port) followed by a fixed path, built when it is
// read, so a settings file or a test can move any role.
//
// The scheme belongs to the role, not to the endpoint: every endpoint of a role
// uses the scheme of that role's setting. Every role whose calls carry the
// login token defaults to https; a deployment that really serves a role over
// plain http sets that role's setting to an http:// base.

// Brand gateway.
QString ZQM_USERINFO_API_STUDENT();
// API gateway.
QString ZQM_USERINFO_API_TEACHER();
QString ZQM_SENDHELP_API_STUDENT();
QString ZQM_SENDHELP_API_TEACHER();
QString ZQM_HELP_PROBLEMS_API_STUDNET();
QString ZQM_HELP_PROBLEMS_API_TEACHER();
QString ZQM_HELP_STATUS_API_STUDENT(); // ends in "/": the room id follows
QString ZQM_HELP_STATUS_API_TEACHER(); // ends in "/": the room id follows
QString ZQ_QOS_SWITCH_API_STUDENT();
QString ZQ_USERINFO_API_STUDENT();
QString ZQ_USERINFO_API_TEACHER();
QString ZQ_DEV_REMIND_API();
QString ZQ_SHOWFIREINFO_API();
// Classroom service.
QString ZQM_ACTCARD_SCORE_API(); // ends in "/": the classroom id follows
QString ZQM_SENDSTAR_API();      // ends in "/": the classroom id follows
QString ZQM_RES_CONFIG_API();
QString ZQM_RES_CACHEDATA_API();
QString ZQM_REPLAY_FILES_VALIDITY_API();
QString ZQM_REPLAY_FILES_CONFIG_API();
QString ZQ_PING_LINE_API();
QString ZQ_PUTEP_DATA_API();
QString ZQ_ALI_MVP_API_INNER();
QString ZQ_ALI_MVP_API_OUTER();
// Tencent probe host.
QString ZQ_TENCENT_MVP_API_INNER();
QString ZQ_TENCENT_MVP_API_OUTER();
// QoS collector.
QString ZQ_QOS_TENCENT_DATA_API();
QString ZQ_QOS_BATCH_TENCENT_DATA_API();
QString ZQ_AGORA_DATA_API();
QString ZQ_BATCH_AGORA_DATA_API();
QString ZQ_PUSH_QOS_DATA_API();
QString ZQ_QOS_BATCH_UPLOAD_API();
QString ZQ_PING_DATA_API();
QString ZQ_QOS_BATCH_PING_API();
QString ZQ_QOS_DEVICE_INFO();
QString ZQ_TENCENT_DATA_API();
QString ZQ_PUSH_QOS_RESOURCE_API();
// Web-resource cache records have no batch path: the empty text, not a URL.
// Senders of those records send them one by one to ZQ_PUSH_QOS_RESOURCE_API
// and never try to batch them.
QString ZQ_QOS_BATCH_RESOURCE_API();

// Developer environment service: its base, "/ipadftenv?ikey=", then the key.
QString ZQ_CONFIGURATION_URL_KEY();

inline constexpr const char* ZQ_CONFIGURATION_JSON_KEY = "envjson";
inline constexpr const char* ZQ_CONFIGURATION_ROUTE_KEY = "route";
inline constexpr const char* ZQ_CONTAINER_KEY = "TandeoConfig";
inline constexpr const char* ZQ_CONFIG_FILE_NAME = "TandeoConfig.plist";
inline constexpr const char* ZQ_CONFIG_CACHE_KEY = ZQUserDefaultsKeys::ConfigurationCacheAllowed;
inline constexpr const char* ZQ_CONFIG_ROUTE_KEY = ZQUserDefaultsKeys::ConfigurationRoute;

namespace ZQAPIHost {
// The scheme of a role's setting ("https" when the setting names none).
QString scheme(const char* roleKey);
// A role's base joined with a path.
QString endpoint(const char* roleKey, const char* path);
} // namespace ZQAPIHost
