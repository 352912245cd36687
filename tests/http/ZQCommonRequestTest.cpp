/*
 * Sends one request through ZQCommonRequest and expects the complete reply object as its result,
 * "code" included, rather than just the reply's "data" member.
 */
#include "http/ZQCommonRequest.h"
#include "RequestTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

TEST_F(RequestsTest, CommonRequestTakesTheWholeReply) {
    platform.route("GET", "/whole",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0,"list":[1]})"); });
    auto outcome = sendAndWait(ZQCommonRequest::requestWithUrl(url("/whole")));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->result.value<QJsonValue>(), (QJsonObject{{"code", 0}, {"list", QJsonArray{1}}}));
}

} // namespace
