// The profile request of each role against the local platform.
#include "session/ZQUserInfoRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "session/ZQUser.h"

namespace {

// A reply is valid only with the success code of the service asked: 0 for the teacher's, 200 for
// the student's. With the codes swapped the same kind of reply is refused.
TEST_F(PlatformRequestsTest, UserInformationIsHeldToItsServicesCode) {
    struct Case {
        quint64 userType;
        int answeredCode; // -1: the platform's own answer
        bool valid;
        quint64 uid;
    } cases[] = {
        {1, -1, true, 9001}, // teacher service: "code" 0, id under "id"
        {0, -1, true, 4242}, // student service: "code" 200, id under "accountId"
        {1, 200, false, 0},
        {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.userType << " code " << c.answeredCode);
        // A row with a code of 0 or more puts its own answer on the path of its service, and the
        // id 5 in it must never reach a caller.
        if (c.answeredCode >= 0) {
            const QString path =
                c.userType == 1 ? "/teacher/api/v1/teacher/me" : "/student/api/v1/students/me";
            const QByteArray body =
                R"({"code":)" + QByteArray::number(c.answeredCode) + R"(,"data":{"id":5}})";
            platform.route("GET", path,
                           [body](const PlatformRequest&) { return PlatformResponse::json(body); });
        }
        auto outcome = sendAndWait(ZQUserInfoRequest::requestWithUserType(c.userType));
        if (c.valid) {
            ASSERT_FALSE(outcome->error) << describe(outcome->error);
            ASSERT_EQ(outcome->result.metaType(), QMetaType::fromType<ZQUser>());
            // The id is read from "id" or "accountId" depending on the service, yet ends up in the
            // same field.
            EXPECT_EQ(outcome->result.value<ZQUser>().uid, c.uid);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, ZQRequestError::InvalidReply);
        }
    }
}

TEST_F(PlatformRequestsTest, UserInformationForAnUnknownTypeFails) {
    // Type 2 has no service, so the error comes from building the address and the platform sees no
    // request.
    auto outcome = sendAndWait(ZQUserInfoRequest::requestWithUserType(2));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ZQRequestError::BadUrl);
    EXPECT_TRUE(platform.requests().isEmpty());
}

} // namespace
