/*
 * Holds a table of endpoint functions with the host role and path expected from each, and runs it
 * twice. With a different test host set for each role, an address must be exactly its role's host
 * plus its path; with no override, the addresses must use https, apart from the developer service.
 * A last test covers resource records, which have a push address but an empty batch address.
 */
#include "http/ZQAPIConstants.h"
#include "TestSupport.h"
#include "platform/settings/ZQSettings.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One endpoint: the function that builds its address, the function's name for failure messages,
// the role that picks the host, and the path after it.
struct Endpoint {
    // A function pointer rather than a finished string, so the address is built inside the test,
    // after the settings have been overridden.
    QString (*constant)();
    const char* name;
    // Must be one of the keys of the bases table below. An unknown role looks up as an empty
    // string there, so the expected address would be a bare path and the row would fail.
    const char* role;
    const char* path;
};

// Every endpoint with its host role and path; each role gets a host of its own
// below, so an endpoint on the wrong role shows.
const Endpoint endpoints[] = {
    {ZQM_USERINFO_API_STUDENT, "ZQM_USERINFO_API_STUDENT", "brand",
     "/student/forward/student-rest/api/v1/kova/student/detail"},
    {ZQM_USERINFO_API_TEACHER, "ZQM_USERINFO_API_TEACHER", "api",
     "/m-teacher/api/v1/math-teacher/teacher/me"},
    {ZQM_SENDHELP_API_STUDENT, "ZQM_SENDHELP_API_STUDENT", "api", "/student/api/v1/fire/helps"},
    {ZQM_SENDHELP_API_TEACHER, "ZQM_SENDHELP_API_TEACHER", "api", "/teacher/api/v1/fire/helps"},
    {ZQM_HELP_PROBLEMS_API_STUDNET, "ZQM_HELP_PROBLEMS_API_STUDNET", "api", "/student/api/v1/fire/problems"},
    {ZQM_HELP_PROBLEMS_API_TEACHER, "ZQM_HELP_PROBLEMS_API_TEACHER", "api", "/teacher/api/v1/fire/problems"},
    {ZQM_HELP_STATUS_API_STUDENT, "ZQM_HELP_STATUS_API_STUDENT", "api",
     "/student/api/v1/fire/ticket/status/classroom/"},
    {ZQM_HELP_STATUS_API_TEACHER, "ZQM_HELP_STATUS_API_TEACHER", "api",
     "/teacher/api/v1/fire/ticket/status/classroom/"},
    {ZQM_ACTCARD_SCORE_API, "ZQM_ACTCARD_SCORE_API", "room",
     "/online-classroom/actcard/api/v1/action/classroom/"},
    {ZQM_SENDSTAR_API, "ZQM_SENDSTAR_API", "room", "/online-classroom/actcard/api/v1/info/classroom/"},
    {ZQM_RES_CONFIG_API, "ZQM_RES_CONFIG_API", "room", "/vorn/api/v1/course/nativeCacheResConfig"},
    {ZQM_RES_CACHEDATA_API, "ZQM_RES_CACHEDATA_API", "room", "/vorn/api/v1/course/nativeCacheRes"},
    {ZQM_REPLAY_FILES_VALIDITY_API, "ZQM_REPLAY_FILES_VALIDITY_API", "room",
     "/scatter-external/api/v1/scatter/timeline/native/video/config"},
    {ZQM_REPLAY_FILES_CONFIG_API, "ZQM_REPLAY_FILES_CONFIG_API", "room",
     "/scatter-external/api/v1/scatter/timeline/native/video/version"},
    {ZQ_QOS_TENCENT_DATA_API, "ZQ_QOS_TENCENT_DATA_API", "qos", "/api/v1/es/tencent"},
    {ZQ_QOS_BATCH_TENCENT_DATA_API, "ZQ_QOS_BATCH_TENCENT_DATA_API", "qos", "/api/v1/es/tencent/bulk"},
    {ZQ_AGORA_DATA_API, "ZQ_AGORA_DATA_API", "qos", "/api/v1/es/agora"},
    {ZQ_BATCH_AGORA_DATA_API, "ZQ_BATCH_AGORA_DATA_API", "qos", "/api/v1/es/agora/bulk"},
    {ZQ_PUSH_QOS_DATA_API, "ZQ_PUSH_QOS_DATA_API", "qos", "/api/v1/es/qos"},
    {ZQ_QOS_BATCH_UPLOAD_API, "ZQ_QOS_BATCH_UPLOAD_API", "qos", "/api/v1/es/qos/bulk"},
    {ZQ_PING_DATA_API, "ZQ_PING_DATA_API", "qos", "/api/v1/es/network"},
    {ZQ_QOS_BATCH_PING_API, "ZQ_QOS_BATCH_PING_API", "qos", "/api/v1/es/network/bulk"},
    {ZQ_QOS_SWITCH_API_STUDENT, "ZQ_QOS_SWITCH_API_STUDENT", "api",
     "/student/api/v1/switch/qos/collector/all"},
    {ZQ_PING_LINE_API, "ZQ_PING_LINE_API", "room", "/online-classroom/api/v1/signal/node"},
    {ZQ_PUTEP_DATA_API, "ZQ_PUTEP_DATA_API", "room", "/online-classroom/api/v1/terminal"},
    {ZQ_USERINFO_API_STUDENT, "ZQ_USERINFO_API_STUDENT", "api", "/student/api/v1/students/me"},
    {ZQ_USERINFO_API_TEACHER, "ZQ_USERINFO_API_TEACHER", "api", "/teacher/api/v1/teacher/me"},
    {ZQ_DEV_REMIND_API, "ZQ_DEV_REMIND_API", "api", "/link/api/v1/ipad/reminder/versions/all"},
    {ZQ_SHOWFIREINFO_API, "ZQ_SHOWFIREINFO_API", "api", "/link/forward/classroom/api/v1/classroom"},
    {ZQ_QOS_DEVICE_INFO, "ZQ_QOS_DEVICE_INFO", "qos", "/api/v1/es/device"},
    {ZQ_TENCENT_DATA_API, "ZQ_TENCENT_DATA_API", "qos", "/api/v1/es/tencent"},
    {ZQ_TENCENT_MVP_API_INNER, "ZQ_TENCENT_MVP_API_INNER", "tx",
     "/classroom-mvp/api/v1/classroom/probe/inner2"},
    {ZQ_ALI_MVP_API_INNER, "ZQ_ALI_MVP_API_INNER", "room", "/classroom-mvp/api/v1/classroom/probe/inner2"},
    {ZQ_TENCENT_MVP_API_OUTER, "ZQ_TENCENT_MVP_API_OUTER", "tx",
     "/classroom-mvp/api/v1/classroom/probe/outer"},
    {ZQ_ALI_MVP_API_OUTER, "ZQ_ALI_MVP_API_OUTER", "room", "/classroom-mvp/api/v1/classroom/probe/outer"},
    {ZQ_PUSH_QOS_RESOURCE_API, "ZQ_PUSH_QOS_RESOURCE_API", "qos", "/api/v1/es"},
    {ZQ_CONFIGURATION_URL_KEY, "ZQ_CONFIGURATION_URL_KEY", "env", "/ipadftenv?ikey="},
};

// Overrides the six host settings and expects the addresses to change with them, which would fail
// if an address were fixed at build time or at first use.
TEST(EndpointTable, EachEndpointFollowsItsRoleSettingAtRunTime) {
    TestSupport::ScopedSettings settings({
        {ZQSettings::ApiGateway, "https://api.test:8443/"},
        {ZQSettings::BrandGateway, "https://brand.test"},
        {ZQSettings::ClassroomService, "http://room.test:8080"},
        {ZQSettings::TencentProbe, "https://tx.test"},
        {ZQSettings::QosCollector, "http://qos.test"},
        {ZQSettings::EnvService, "http://env.test:9000"},
    });
    // Expected hosts by role, without trailing slashes, because the paths in the table begin with
    // one. Ports are kept, so a host that lost its port would show.
    const QHash<QString, QString> bases{
        {"api", "https://api.test:8443"}, {"brand", "https://brand.test"}, {"room", "http://room.test:8080"},
        {"tx", "https://tx.test"},        {"qos", "http://qos.test"},      {"env", "http://env.test:9000"},
    };
    for (const Endpoint& endpoint : endpoints)
        EXPECT_EQ(endpoint.constant(), bases.value(endpoint.role) + endpoint.path) << endpoint.name;
    // This address ends in a slash because callers append to it directly: "12", "/student/" and
    // "34" give ".../classroom/12/student/34". Dropping the final slash would run the first id
    // into "classroom".
    EXPECT_EQ(ZQM_SENDSTAR_API() + "12" + "/student/" + "34",
              "http://room.test:8080/online-classroom/actcard/api/v1/info/classroom/12/student/34");
}

TEST(EndpointTable, TokenBearingEndpointsDefaultToHttps) {
    // No override: the build's defaults. Even the endpoints once given as plain
    // http (QoS records, signal node, terminal report) must not carry the login
    // token in the clear.
    for (const Endpoint& endpoint : endpoints) {
        // Wrapped in QByteArray to compare the text; two plain C strings would be compared by
        // address.
        if (QByteArray(endpoint.role) == "env")
            continue; // the developer service is called without the token
        // Parsed as a URL so that the scheme is compared as a whole; an empty or relative address
        // has an empty scheme and fails too.
        EXPECT_EQ(QUrl(endpoint.constant()).scheme(), "https") << endpoint.name;
    }
}

TEST(EndpointTable, ResourceRecordsHaveNoBatchPath) {
    // An empty address is how this endpoint says that there is no batch form. Code that uploads in
    // batches has to test for it before sending.
    EXPECT_TRUE(ZQ_QOS_BATCH_RESOURCE_API().isEmpty());
    EXPECT_FALSE(ZQ_PUSH_QOS_RESOURCE_API().isEmpty());
}

} // namespace
