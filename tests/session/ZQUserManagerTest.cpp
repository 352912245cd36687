// The logged-in user: its token on every request and its profile fetches.
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "ZQTestEnvironment.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "session/ZQUserInfoRequest.h"

namespace {

TEST_F(PlatformRequestsTest, LoginTokenReachesThePlatformThroughTheUserManager) {
    api->requiredToken = "login-token";
    ZQUserManager& user = env.user;
    ZQRequestManager& shared = env.sender;
    user.setAuthToken(QStringLiteral("login-token"));
    EXPECT_EQ(shared.getToken(), "login-token");
    auto accepted = sendAndWait(ZQUserInfoRequest::requestWithUserType(0), &shared);
    EXPECT_FALSE(accepted->error) << describe(accepted->error);

    user.setAuthToken(QString());
    auto refused = sendAndWait(ZQUserInfoRequest::requestWithUserType(0), &shared);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ZQRequestError::StatusOutOfRange);
    EXPECT_FALSE(platform.requests().last().headers.contains("authorization"));
}

// getUserInfo stamps each fetch in whole seconds; a superseded fetch's reply
// is handed on only when no later second has started a newer one.
TEST_F(PlatformRequestsTest, UserInfoFetchDropsRepliesOfSupersededFetches) {
    platform.route("GET", "/teacher/api/v1/teacher/me", [](const PlatformRequest&) {
        PlatformResponse response = PlatformResponse::json(R"({"code":0,"data":{"id":31}})");
        response.delayMs = 150;
        return response;
    });
    ZQUserManager& user = env.user;
    user.setUserType(ZQUserManager::Teacher);
    QObject observer;
    int notified = 0;
    env.notifications.addObserver(ZQNotificationNames::UpdateUserId, &observer,
                                  [&notified](const ZQNotification&) { ++notified; });
    for (const bool laterSecond : {false, true}) {
        SCOPED_TRACE(laterSecond);
        notified = 0;
        user.setUserId(0);
        qint64 now = 1000;
        user.setClock([&now] { return now; });
        user.getUserInfo();
        if (laterSecond)
            ++now;
        user.getUserInfo();
        ASSERT_TRUE(TestSupport::waitFor([&] { return user.userId() == 31; }));
        QTest::qWait(200);
        // The cancelled fetch's error is handed on only when it shares the second.
        EXPECT_EQ(notified, laterSecond ? 1 : 2);
        EXPECT_EQ(user.userId(), 31u);
    }
}

TEST(WebLogin, LoginAndLogoutOfThePage) {
    ZQTestEnvironment env;
    auto& user = env.user;
    int posted = 0;
    QObject context;
    env.notifications.addObserver(ZQNotificationNames::Login, &context,
                                  [&](const ZQNotification&) { ++posted; });

    user.loginWithAuthToken(QString());
    EXPECT_FALSE(user.isWebLogin());
    EXPECT_EQ(posted, 0);

    user.loginWithAuthToken("tok==");
    EXPECT_TRUE(user.isWebLogin());
    EXPECT_EQ(user.authToken(), "tok==");
    EXPECT_EQ(env.sender.getToken(), "tok==");
    EXPECT_EQ(posted, 1);

    user.setUserId(12);
    user.logout();
    EXPECT_FALSE(user.isWebLogin());
    EXPECT_TRUE(user.authToken().isEmpty());
    EXPECT_TRUE(env.sender.getToken().isEmpty());
    EXPECT_EQ(user.userId(), 0u);
}

} // namespace
