// The room signature request against the local platform standing in for the
// internal test API: the classroom's path, the data of a reply with code 200,
// and every other reply refused.
#include "media/tencent/ZQTencentUserSigRequest.h"
#include "RequestTestSupport.h"
#include "http/ZQRequestError.h"
#include "platform/settings/ZQSettings.h"

namespace {

class TencentUserSigRequestTest : public RequestsTest {
protected:
    // The base set-up runs first because the host and port read below come from its platform; the
    // setting then points requests at that platform as "host:port".
    void SetUp() override {
        RequestsTest::SetUp();
        testApi = std::make_unique<TestSupport::ScopedSettings>(
            QVariantMap{{ZQSettings::InternalTestApiHost,
                         QStringLiteral("%1:%2").arg(platform.host()).arg(platform.port())}});
    }

    std::unique_ptr<TestSupport::ScopedSettings> testApi;
};

TEST_F(TencentUserSigRequestTest, TheClassroomsSignatureIsTheDataOfAReplyWithCode200) {
    // Code 200 counts as a number or as text, while 0, a missing code and a top-level list are
    // refused even when data is present.
    const struct {
        const char* name;
        QByteArray reply;
        bool valid;
    } cases[] = {
        {"code 200", R"({"code":200,"data":{"userSig":"sig-1"}})", true},
        {"code as text", R"({"code":"200","data":{"userSig":"sig-1"}})", true},
        {"code 0", R"({"code":0,"data":{"userSig":"sig-1"}})", false},
        {"no code", R"({"data":{"userSig":"sig-1"}})", false},
        {"a list", R"([{"code":200}])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again on each pass so the handler answers with this case's reply; the star stands
        // for the encoded id.
        platform.route("GET", QStringLiteral("/online-classroom/api/v1/signal/nodes/*"),
                       [&](const PlatformRequest&) { return PlatformResponse::json(c.reply); });
        // The id holds a space and a slash on purpose: they must arrive as %20 and %2F, since a
        // bare slash would split the path.
        const auto outcome =
            sendAndWait(ZQTencentUserSigRequest::requestWithClassroomID(QStringLiteral("77 01/x")));
        EXPECT_EQ(platform.requests().last().method, "GET");
        // The id stays one path segment.
        EXPECT_EQ(platform.requests().last().target, "/online-classroom/api/v1/signal/nodes/77%2001%2Fx");
        if (c.valid) {
            ASSERT_FALSE(outcome->error) << describe(outcome->error);
            EXPECT_EQ(outcome->result.value<QJsonValue>(), QJsonValue(QJsonObject{{"userSig", "sig-1"}}));
        } else {
            // ASSERT ends the test here if no error came, so the next line never dereferences an
            // empty one.
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, 8888);
        }
    }
}

} // namespace
