// The help problems, their texts by role, and raising a ticket, against the local platform.
#include "panels/help/ZQMHelpProbsRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "ZQTestEnvironment.h"
#include "panels/help/ZQMHelpProsModel.h"
#include "panels/help/ZQMHelpSendRequest.h"

#include <QJsonDocument>

namespace {

// Follows one user through both help requests. The user type is read when a request is sent and
// again when a text is shown, so changing it midway changes the URL prefix and the language
// without new objects.
TEST_F(PlatformRequestsTest, HelpProblemsAndHelpTicket) {
    env.user.setUserType(ZQUserManager::Teacher);
    auto problems =
        sendAndWait(std::make_shared<ZQMHelpProbsRequest>(env.user, QJsonObject{{"courseType", 0}}));
    ASSERT_FALSE(problems->error) << describe(problems->error);
    // The JSON parameter travels as a query string on a GET, behind the prefix for the teacher
    // role.
    EXPECT_EQ(platform.requests().last().url.toString(QUrl::FullyEncoded),
              "/teacher/api/v1/fire/problems?courseType=0");
    const auto models = problems->result.value<QList<ZQMHelpProsModel>>();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].problemId, "p1");
    EXPECT_EQ(models[1].problemId, "p2");
    EXPECT_EQ(models[1].showContent(env.user), "No video");
    env.user.setUserType(ZQUserManager::Student);
    // The same model now gives its Chinese text: it holds both languages and picks one at the
    // call, not when the reply is parsed.
    EXPECT_EQ(models[1].showContent(env.user), QString::fromUtf8("看不到老师"));

    const QJsonObject ticket{
        {"classroomId", "c1"}, {"problemIds", QJsonArray{"p1"}}, {"content", "no sound"}};
    auto sent = sendAndWait(std::make_shared<ZQMHelpSendRequest>(env.user, ticket));
    ASSERT_FALSE(sent->error) << describe(sent->error);
    EXPECT_EQ(sent->result, QVariant(0));
    const PlatformRequest seen = platform.requests().last();
    EXPECT_EQ(seen.path(), "/student/api/v1/fire/helps");
    // The ticket must reach the platform as the request body with no field added, lost or renamed.
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), ticket);

    // A reply of the wrong kind fails the validity test.
    platform.route("GET", "/student/api/v1/fire/problems",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0,"data":[]})"); });
    // The reply carries code 0, so the platform reports success. The error therefore comes from
    // data being an empty array, not from the platform's code.
    auto wrongKind =
        sendAndWait(std::make_shared<ZQMHelpProbsRequest>(env.user, QJsonObject{{"courseType", 0}}));
    ASSERT_TRUE(wrongKind->error);
    EXPECT_EQ(wrongKind->error->code, ZQRequestError::InvalidReply);
}

} // namespace
