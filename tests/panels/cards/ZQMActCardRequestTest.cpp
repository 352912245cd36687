// The act-card score and the star award.
#include "panels/cards/ZQMActCardRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "panels/cards/ZQMConferStarRequest.h"

#include <QJsonDocument>

namespace {

// The first entry with the student's id decides, whether the id is a number or a string. In the
// second case that entry has no score, so the result is 0 and the 9 after it is not used. No
// match, or data that is not an array, gives 0 too.
TEST(ActCardScore, PicksTheStudentsScore) {
    struct Case {
        const char* data;
        QString studentId;
        QVariant score;
    } cases[] = {
        {R"([{"studentId":42,"score":3}])", "42", 3},
        {R"([{"studentId":"7"},{"studentId":"7","score":9}])", "7", 0},
        {R"([{"studentId":1,"score":3}])", "42", 0},
        {R"({"studentId":42,"score":3})", "42", 0},
        {R"([{"score":5},{"studentId":42,"score":"4"}])", "42", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ZQMActCardRequest request("c1", c.studentId);
        const QJsonDocument document = QJsonDocument::fromJson(c.data);
        // The parser takes a JSON value, so the document's root is wrapped according to its kind.
        const QJsonValue data =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const QVariant score = request.parseJSON(data);
        // Compared as text, since a score may be a number or a string. A missing result would read
        // as empty and not as 0.
        EXPECT_EQ(score.toString(), c.score.toString());
    }
}

TEST_F(PlatformRequestsTest, ActCardsOverTheWire) {
    auto score = sendAndWait(ZQMActCardRequest::requestWithClassroomID("12", "42"));
    ASSERT_FALSE(score->error) << describe(score->error);
    EXPECT_EQ(score->result.toInt(), 3);
    EXPECT_EQ(platform.requests().last().path(),
              "/online-classroom/actcard/api/v1/info/classroom/12/student/42");

    // Without a teacher id, a classroom id or a student id no request is made, and the factory
    // returns null.
    EXPECT_FALSE(ZQMConferStarRequest::requestWithClassroomID("12", QJsonValue(), 42));
    EXPECT_FALSE(ZQMConferStarRequest::requestWithClassroomID("", 1, 42));
    EXPECT_FALSE(ZQMConferStarRequest::requestWithClassroomID("12", 1, QString()));
    auto star = ZQMConferStarRequest::requestWithClassroomID("12", 9001, 42);
    ASSERT_TRUE(star);
    auto awarded = sendAndWait(star);
    ASSERT_FALSE(awarded->error) << describe(awarded->error);
    const PlatformRequest seen = platform.requests().last();
    EXPECT_EQ(seen.path(), "/online-classroom/actcard/api/v1/action/classroom/12/add");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    // Parsed objects are compared, so key order and spacing do not matter, but types do: 42 and
    // 9001 must arrive as numbers and the card id as a string.
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(),
              QJsonDocument::fromJson(R"({"actionList":[{"cardId":"5","studentIds":[42]}],"teacherId":9001})")
                  .object());
}

} // namespace
