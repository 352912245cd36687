// The help-ticket status walk against the local platform.
#include "panels/help/ZQMHelpStatusRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "ZQTestEnvironment.h"

namespace {

// Reduces the list of ticket statuses to one text. In these rows a 0 wins over a 1 or a 6; a 4
// counts as processed when alone but as processing beside a 1 or a 6; and 2 with 3 gives an empty
// text, which is still a success.
TEST_F(PlatformRequestsTest, HelpStatusWalk) {
    struct Case {
        QList<int> statuses;
        QString text;
    } cases[] = {
        {{4, 1}, "HelpStatus_Processing"},    {{1, 4}, "HelpStatus_Processing"},
        {{4}, "HelpStatus_Processed"},        {{6, 0}, "HelpStatus_SubmitSuccess"},
        {{0, 1}, "HelpStatus_SubmitSuccess"}, {{2, 3}, ""},
        {{6, 4, 4}, "HelpStatus_Processing"},
    };
    // Hands the key back untranslated, so the rows can compare keys and do not depend on the
    // wording for either role.
    auto keyOnly = [](const QString& key) { return key; };
    for (const bool teacher : {false, true}) {
        env.user.setUserType(teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "teacher " << teacher << " case " << c.text.toStdString());
            api->helpTickets = QJsonArray();
            for (int status : c.statuses)
                api->helpTickets.append(QJsonObject{{"status", status}, {"ticketId", 1}});
            // Forgets the requests of earlier rows, so that the size of 1 below proves this row
            // sent exactly one.
            platform.clearRequests();
            auto outcome = sendAndWait(std::make_shared<ZQMHelpStatusRequest>(env.user, "room-8", keyOnly));
            ASSERT_FALSE(outcome->error) << describe(outcome->error);
            EXPECT_EQ(outcome->result.toString(), c.text);
            ASSERT_EQ(platform.requests().size(), 1);
            // The role changes the prefix only. The statuses are read the same way for teacher and
            // student.
            EXPECT_EQ(platform.requests().first().path(),
                      (teacher ? "/teacher" : "/student") +
                          QStringLiteral("/api/v1/fire/ticket/status/classroom/room-8"));
        }
    }
    // No tickets at all is an error, unlike the row {2, 3}, where tickets exist but yield no text.
    api->helpTickets = QJsonArray();
    auto empty = sendAndWait(std::make_shared<ZQMHelpStatusRequest>(env.user, "room-8", keyOnly));
    ASSERT_TRUE(empty->error);
    EXPECT_EQ(empty->error->code, ZQRequestError::InvalidReply);
}

// A classroom id is one path segment: a slash, a question mark or a hash in
// it reaches the platform escaped, not as a path, a query or a fragment.
TEST_F(PlatformRequestsTest, HelpStatusEscapesTheClassroomId) {
    // One ticket with status 0 makes the reply valid, so only the address is under test.
    api->helpTickets = QJsonArray{QJsonObject{{"status", 0}, {"ticketId", 1}}};
    platform.clearRequests();
    auto outcome = sendAndWait(std::make_shared<ZQMHelpStatusRequest>(
        env.user, "a/b?c#d e", [](const QString& key) { return key; }));
    ASSERT_FALSE(outcome->error) << describe(outcome->error);
    ASSERT_EQ(platform.requests().size(), 1);
    // Compares the raw target, where the escapes are still visible: %2F for the slash, %3F for the
    // question mark, %23 for the hash and %20 for the space.
    EXPECT_EQ(platform.requests().first().target,
              "/student/api/v1/fire/ticket/status/classroom/a%2Fb%3Fc%23d%20e");
}

// Without a text function the status reads the role's help table.
TEST_F(PlatformRequestsTest, HelpStatusTextsComeFromTheRolesTable) {
    // Both roles get the same reply, so a difference in the text can come only from the role.
    api->helpTickets = QJsonArray{QJsonObject{{"status", 1}, {"ticketId", 1}}};
    const struct {
        ZQUserManager::UserType role;
        const char* text;
    } cases[] = {
        {ZQUserManager::Teacher, "Your request is being handled"},
        {ZQUserManager::Student, "求助处理中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        env.user.setUserType(c.role);
        // The third argument is left out here, which is what makes the request look the text up
        // itself.
        auto outcome = sendAndWait(std::make_shared<ZQMHelpStatusRequest>(env.user, "room-8"));
        ASSERT_FALSE(outcome->error) << describe(outcome->error);
        EXPECT_EQ(outcome->result.toString(), QString::fromUtf8(c.text));
    }
}

} // namespace
