/*
 * Builds the endpoint URLs from two pieces: a role's base, looked up in the settings on each call,
 * and a path fixed here. The ZQ_ENDPOINT rows generate one function per endpoint, and each of them
 * goes through ZQAPIHost::endpoint, so a changed setting takes effect at the next call without any
 * cache to clear.
 */
#include "ZQAPIConstants.h"

#include "platform/settings/ZQSettings.h"

#include <QUrl>

namespace ZQAPIHost {

QString scheme(const char* roleKey) {
    // An empty base, or one without a scheme, is answered with https. That default exists only in
    // this answer: endpoint() does not put it in front of the base, so a setting has to name its
    // scheme to give a complete URL.
    const QString found = QUrl(ZQSettings::shared().hostBase(QString::fromLatin1(roleKey))).scheme();
    return found.isEmpty() ? QStringLiteral("https") : found.toLower();
}

QString endpoint(const char* roleKey, const char* path) {
    // Plain joining with no separator added or removed: the path brings the leading slash, and the
    // base is expected to end without one.
    return ZQSettings::shared().hostBase(QString::fromLatin1(roleKey)) + QString::fromLatin1(path);
}

} // namespace ZQAPIHost

// The role is written as a bare name and looked up inside ZQSettings, so a misspelt role fails to
// compile. The path must be a Latin-1 literal. Each new row also needs its declaration in the
// header.
#define ZQ_ENDPOINT(name, role, path)                                                                        \
    QString name() {                                                                                         \
        return ZQAPIHost::endpoint(ZQSettings::role, path);                                                  \
    }

// Rows may share a path and differ only in role, as the Ali and Tencent probe pairs do, so the
// role matters as much as the path. ZQ_QOS_TENCENT_DATA_API and ZQ_TENCENT_DATA_API give the same
// URL; a change to one path does not carry over to the other.
ZQ_ENDPOINT(ZQM_USERINFO_API_STUDENT, BrandGateway,
            "/student/forward/student-rest/api/v1/kova/student/detail")
ZQ_ENDPOINT(ZQM_USERINFO_API_TEACHER, ApiGateway, "/m-teacher/api/v1/math-teacher/teacher/me")
ZQ_ENDPOINT(ZQM_SENDHELP_API_STUDENT, ApiGateway, "/student/api/v1/fire/helps")
ZQ_ENDPOINT(ZQM_SENDHELP_API_TEACHER, ApiGateway, "/teacher/api/v1/fire/helps")
ZQ_ENDPOINT(ZQM_HELP_PROBLEMS_API_STUDNET, ApiGateway, "/student/api/v1/fire/problems")
ZQ_ENDPOINT(ZQM_HELP_PROBLEMS_API_TEACHER, ApiGateway, "/teacher/api/v1/fire/problems")
ZQ_ENDPOINT(ZQM_HELP_STATUS_API_STUDENT, ApiGateway, "/student/api/v1/fire/ticket/status/classroom/")
ZQ_ENDPOINT(ZQM_HELP_STATUS_API_TEACHER, ApiGateway, "/teacher/api/v1/fire/ticket/status/classroom/")
ZQ_ENDPOINT(ZQ_QOS_SWITCH_API_STUDENT, ApiGateway, "/student/api/v1/switch/qos/collector/all")
ZQ_ENDPOINT(ZQ_USERINFO_API_STUDENT, ApiGateway, "/student/api/v1/students/me")
ZQ_ENDPOINT(ZQ_USERINFO_API_TEACHER, ApiGateway, "/teacher/api/v1/teacher/me")
ZQ_ENDPOINT(ZQ_DEV_REMIND_API, ApiGateway, "/link/api/v1/ipad/reminder/versions/all")
ZQ_ENDPOINT(ZQ_SHOWFIREINFO_API, ApiGateway, "/link/forward/classroom/api/v1/classroom")
ZQ_ENDPOINT(ZQM_ACTCARD_SCORE_API, ClassroomService, "/online-classroom/actcard/api/v1/action/classroom/")
ZQ_ENDPOINT(ZQM_SENDSTAR_API, ClassroomService, "/online-classroom/actcard/api/v1/info/classroom/")
ZQ_ENDPOINT(ZQM_RES_CONFIG_API, ClassroomService, "/vorn/api/v1/course/nativeCacheResConfig")
ZQ_ENDPOINT(ZQM_RES_CACHEDATA_API, ClassroomService, "/vorn/api/v1/course/nativeCacheRes")
ZQ_ENDPOINT(ZQM_REPLAY_FILES_VALIDITY_API, ClassroomService,
            "/scatter-external/api/v1/scatter/timeline/native/video/config")
ZQ_ENDPOINT(ZQM_REPLAY_FILES_CONFIG_API, ClassroomService,
            "/scatter-external/api/v1/scatter/timeline/native/video/version")
ZQ_ENDPOINT(ZQ_PING_LINE_API, ClassroomService, "/online-classroom/api/v1/signal/node")
ZQ_ENDPOINT(ZQ_PUTEP_DATA_API, ClassroomService, "/online-classroom/api/v1/terminal")
ZQ_ENDPOINT(ZQ_ALI_MVP_API_INNER, ClassroomService, "/classroom-mvp/api/v1/classroom/probe/inner2")
ZQ_ENDPOINT(ZQ_ALI_MVP_API_OUTER, ClassroomService, "/classroom-mvp/api/v1/classroom/probe/outer")
ZQ_ENDPOINT(ZQ_TENCENT_MVP_API_INNER, TencentProbe, "/classroom-mvp/api/v1/classroom/probe/inner2")
ZQ_ENDPOINT(ZQ_TENCENT_MVP_API_OUTER, TencentProbe, "/classroom-mvp/api/v1/classroom/probe/outer")
ZQ_ENDPOINT(ZQ_QOS_TENCENT_DATA_API, QosCollector, "/api/v1/es/tencent")
ZQ_ENDPOINT(ZQ_QOS_BATCH_TENCENT_DATA_API, QosCollector, "/api/v1/es/tencent/bulk")
ZQ_ENDPOINT(ZQ_AGORA_DATA_API, QosCollector, "/api/v1/es/agora")
ZQ_ENDPOINT(ZQ_BATCH_AGORA_DATA_API, QosCollector, "/api/v1/es/agora/bulk")
ZQ_ENDPOINT(ZQ_PUSH_QOS_DATA_API, QosCollector, "/api/v1/es/qos")
ZQ_ENDPOINT(ZQ_QOS_BATCH_UPLOAD_API, QosCollector, "/api/v1/es/qos/bulk")
ZQ_ENDPOINT(ZQ_PING_DATA_API, QosCollector, "/api/v1/es/network")
ZQ_ENDPOINT(ZQ_QOS_BATCH_PING_API, QosCollector, "/api/v1/es/network/bulk")
ZQ_ENDPOINT(ZQ_QOS_DEVICE_INFO, QosCollector, "/api/v1/es/device")
ZQ_ENDPOINT(ZQ_TENCENT_DATA_API, QosCollector, "/api/v1/es/tencent")
ZQ_ENDPOINT(ZQ_PUSH_QOS_RESOURCE_API, QosCollector, "/api/v1/es")
ZQ_ENDPOINT(ZQ_CONFIGURATION_URL_KEY, EnvService, "/ipadftenv?ikey=")

QString ZQ_QOS_BATCH_RESOURCE_API() {
    // Written by hand because a ZQ_ENDPOINT row puts the role's base in front and so could not
    // give an empty text that callers can test with isEmpty().
    return QString();
}
