/*
 * Sends the platform's requests to a local test platform and checks both ends: the path, headers
 * and body that arrived, and the parsed result or error code that came back. PlatformApi gives the
 * usual answers, which a test changes through the fields of api or replaces for one path with
 * platform.route. Whether a help request goes to the teacher or the student service depends on the
 * user type held by the shared ZQUserManager, so tests set that type before sending. ActCardScore
 * needs no platform and calls the parser directly.
 */
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "session/ZQUser.h"
#include "session/ZQUserManager.h"
#include "panels/help/ZQMHelpProsModel.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "web/container/ZQDevRemindRequest.h"
#include "web/timeslots/ZQTimeslotUpdateRequest.h"
#include "web/timeslots/ZQTimeslotsRequest.h"
#include "session/ZQUserInfoRequest.h"
#include "panels/cards/ZQMActCardRequest.h"
#include "panels/cards/ZQMConferStarRequest.h"
#include "classroom/room/ZQRoomInfoRequest.h"
#include "panels/help/ZQMHelpProbsRequest.h"
#include "panels/help/ZQMHelpSendRequest.h"
#include "panels/help/ZQMHelpStatusRequest.h"

#include <QJsonDocument>

namespace {

class PlatformRequestsTest : public RequestsTest {
protected:
    void SetUp() override {
        // The base set-up runs first, because the api is built on the platform it provides.
        RequestsTest::SetUp();
        api = std::make_unique<PlatformApi>(platform);
    }
    // The user manager is shared by the whole process, so a teacher type left behind would send
    // the next test's help requests to the other service.
    void TearDown() override { ZQUserManager::sharedManager().setUserType(ZQUserManager::Student); }

    // Made anew for each test, so a changed token rule or ticket list does not carry over.
    std::unique_ptr<PlatformApi> api;
};

// Each service has its own success code, and the other service's code must count as a failure. The
// last two rows swap them: 200 from the teacher service and 0 from the student service are refused
// although the reply has data with an id.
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
        // The rows with -1 come first, while the platform's own answers still stand on both paths.
        if (c.answeredCode >= 0) {
            const QString path =
                c.userType == 1 ? "/teacher/api/v1/teacher/me" : "/student/api/v1/students/me";
            const QByteArray body =
                R"({"code":)" + QByteArray::number(c.answeredCode) + R"(,"data":{"id":5}})";
            // The body is captured by value because the handler runs later, when this block's
            // variables are gone.
            platform.route("GET", path,
                           [body](const PlatformRequest&) { return PlatformResponse::json(body); });
        }
        auto outcome = sendAndWait(ZQUserInfoRequest::requestWithUserType(c.userType));
        if (c.valid) {
            ASSERT_FALSE(outcome->error) << describe(outcome->error);
            // The type is checked before the value is taken out: a QVariant of another type would
            // give a default ZQUser and hide the real cause.
            ASSERT_EQ(outcome->result.metaType(), QMetaType::fromType<ZQUser>());
            EXPECT_EQ(outcome->result.value<ZQUser>().uid, c.uid);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, ZQRequestError::InvalidReply);
        }
    }
}

// Type 2 belongs to neither service, so no address can be formed. The request has to fail before
// anything is sent, which the empty request list proves.
TEST_F(PlatformRequestsTest, UserInformationForAnUnknownTypeFails) {
    auto outcome = sendAndWait(ZQUserInfoRequest::requestWithUserType(2));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ZQRequestError::BadUrl);
    EXPECT_TRUE(platform.requests().isEmpty());
}

TEST_F(PlatformRequestsTest, LoginTokenReachesThePlatformThroughTheUserManager) {
    // From here on the platform refuses requests that lack this token.
    api->requiredToken = "login-token";
    ZQUserManager& user = ZQUserManager::sharedManager();
    ZQRequestManager& shared = ZQRequestManager::sharedManager();
    user.setAuthToken(QStringLiteral("login-token"));
    EXPECT_EQ(shared.getToken(), "login-token");
    // Sent through the shared request manager, the one that setAuthToken has just given the token
    // to.
    auto accepted = sendAndWait(ZQUserInfoRequest::requestWithUserType(0), &shared);
    EXPECT_FALSE(accepted->error) << describe(accepted->error);

    // An empty token removes the authorization header altogether instead of sending it blank. The
    // refusal then shows as a status error, not as an invalid reply.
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
        // The delay keeps the first fetch on its way while the second one starts.
        response.delayMs = 150;
        return response;
    });
    ZQUserManager& user = ZQUserManager::sharedManager();
    user.setUserType(ZQUserManager::Teacher);
    QObject context;
    int notified = 0;
    ZQNotificationCenter::defaultCenter().addObserver(QStringLiteral("ZQUpdateUserIdNotification"), &context,
                                                      [&notified](const ZQNotification&) { ++notified; });
    for (const bool laterSecond : {false, true}) {
        SCOPED_TRACE(laterSecond);
        notified = 0;
        // Clears the 31 of the previous pass; otherwise the wait below would end at once.
        user.setUserId(0);
        qint64 now = 1000;
        // The clock reads the local variable, so the test moves time itself: both fetches are
        // stamped 1000, or the second 1001 in the later pass.
        user.setClock([&now] { return now; });
        user.getUserInfo();
        if (laterSecond)
            ++now;
        user.getUserInfo();
        ASSERT_TRUE(TestSupport::waitFor([&] { return user.userId() == 31; }));
        // Longer than the reply's delay of 150, so a notification that comes late is still
        // counted.
        QTest::qWait(200);
        // The cancelled fetch's error is handed on only when it shares the second.
        EXPECT_EQ(notified, laterSecond ? 1 : 2);
        EXPECT_EQ(user.userId(), 31u);
    }
    // The clock refers to a variable that no longer exists, and the shared manager outlives the
    // test, so it must be taken out here.
    user.setClock({});
    user.setUserId(0);
}

// Several tickets are reduced to one text. A 4 alone reads as processed, but beside another
// status, as in {4, 1}, {1, 4} or {6, 4, 4}, as processing. Without a 4, the rows holding a 0 read
// as submitted. {2, 3} gives an empty text, which is still a success.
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
    // Stands in for the translation and returns the key, so the test compares keys and not texts
    // of some language.
    auto keyOnly = [](const QString& key) { return key; };
    for (const bool teacher : {false, true}) {
        // The request is not told the role; it takes it from the shared user manager, and the path
        // checked below shows which one it found.
        ZQUserManager::sharedManager().setUserType(teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "teacher " << teacher << " case " << c.text.toStdString());
            api->helpTickets = QJsonArray();
            for (int status : c.statuses)
                api->helpTickets.append(QJsonObject{{"status", status}, {"ticketId", 1}});
            // Earlier cases have left requests behind, and the count below must be exactly one.
            platform.clearRequests();
            auto outcome = sendAndWait(std::make_shared<ZQMHelpStatusRequest>("room-8", keyOnly));
            ASSERT_FALSE(outcome->error) << describe(outcome->error);
            EXPECT_EQ(outcome->result.toString(), c.text);
            ASSERT_EQ(platform.requests().size(), 1);
            EXPECT_EQ(platform.requests().first().path(),
                      (teacher ? "/teacher" : "/student") +
                          QStringLiteral("/api/v1/fire/ticket/status/classroom/room-8"));
        }
    }
    // No ticket at all is an error, unlike tickets whose statuses give no text.
    api->helpTickets = QJsonArray();
    auto empty = sendAndWait(std::make_shared<ZQMHelpStatusRequest>("room-8", keyOnly));
    ASSERT_TRUE(empty->error);
    EXPECT_EQ(empty->error->code, ZQRequestError::InvalidReply);
}

TEST_F(PlatformRequestsTest, HelpProblemsAndHelpTicket) {
    ZQUserManager::sharedManager().setUserType(ZQUserManager::Teacher);
    // The parameters of this request travel in the query, while those of the help ticket further
    // down travel as a JSON body.
    auto problems =
        sendAndWait(ZQRequest::requestWithParameters<ZQMHelpProbsRequest>(QJsonObject{{"courseType", 0}}));
    ASSERT_FALSE(problems->error) << describe(problems->error);
    EXPECT_EQ(platform.requests().last().url.toString(QUrl::FullyEncoded),
              "/teacher/api/v1/fire/problems?courseType=0");
    const auto models = problems->result.value<QList<ZQMHelpProsModel>>();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].problemId, "p1");
    EXPECT_EQ(models[1].problemId, "p2");
    EXPECT_EQ(models[1].showContent(), "No video");
    // The wording is chosen when showContent is called, not when the reply is parsed: the same
    // model now gives the student's text. The switch also sends the ticket below to the student
    // service.
    ZQUserManager::sharedManager().setUserType(ZQUserManager::Student);
    EXPECT_EQ(models[1].showContent(), QString::fromUtf8("看不到老师"));

    const QJsonObject ticket{
        {"classroomId", "c1"}, {"problemIds", QJsonArray{"p1"}}, {"content", "no sound"}};
    auto sent = sendAndWait(ZQRequest::requestWithParameters<ZQMHelpSendRequest>(ticket));
    ASSERT_FALSE(sent->error) << describe(sent->error);
    EXPECT_EQ(sent->result, QVariant(0));
    const PlatformRequest seen = platform.requests().last();
    EXPECT_EQ(seen.path(), "/student/api/v1/fire/helps");
    // Compared as parsed objects, so the order of the keys in the body does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), ticket);

    // A reply of the wrong kind fails the validity test.
    platform.route("GET", "/student/api/v1/fire/problems",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0,"data":[]})"); });
    auto wrongKind =
        sendAndWait(ZQRequest::requestWithParameters<ZQMHelpProbsRequest>(QJsonObject{{"courseType", 0}}));
    ASSERT_TRUE(wrongKind->error);
    EXPECT_EQ(wrongKind->error->code, ZQRequestError::InvalidReply);
}

// The first entry with the student's id decides. In the second row it has no score, so the result
// is 0 and the later 9 is not used. The number 42 matches the text "42", an entry without an id is
// passed over, and data that is not a list gives 0.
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
        // parseJSON takes a value, not a document, so the array or object is unwrapped first; the
        // fourth row thus really arrives as an object.
        const QJsonValue data =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const QVariant score = request.parseJSON(data);
        // Compared as text because a score may be a number or a string. An empty QVariant would
        // read as "" and not as "0", so a missing score has to be a real 0.
        EXPECT_EQ(score.toString(), c.score.toString());
    }
}

TEST_F(PlatformRequestsTest, ActCardsOverTheWire) {
    auto score = sendAndWait(ZQMActCardRequest::requestWithClassroomID("12", "42"));
    ASSERT_FALSE(score->error) << describe(score->error);
    EXPECT_EQ(score->result.toInt(), 3);
    EXPECT_EQ(platform.requests().last().path(),
              "/online-classroom/actcard/api/v1/info/classroom/12/student/42");

    // With the teacher, the classroom or the student missing, no request is made and the caller
    // gets null, so a caller has to test the result before sending.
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
    // The ids stay numbers, as they were passed in, while the card id is text that the request
    // adds itself.
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(),
              QJsonDocument::fromJson(R"({"actionList":[{"cardId":"5","studentIds":[42]}],"teacherId":9001})")
                  .object());
}

TEST_F(PlatformRequestsTest, RoomInformationFromASwitchDomain) {
    // The space and the slash in the room id test the escaping: they become %20 and %2F, so the id
    // stays one segment of the path.
    auto request = ZQRoomInfoRequest::requestWithRoomID("c 1/x", "room-token");
    // The domain is a host and a port without a scheme.
    request->setSwitchDomain(QStringLiteral("127.0.0.1:%1").arg(platform.port()));
    // The test's classroom role is plain http; the host list takes that role's scheme.
    EXPECT_EQ(request->requestUrl(),
              QStringLiteral(
                  "http://127.0.0.1:%1/online-classroom/api/v1/classroom/c%201%2Fx/roomInfo?token=room-token")
                  .arg(platform.port()));
    auto outcome = sendAndWait(request);
    ASSERT_FALSE(outcome->error) << describe(outcome->error);
    EXPECT_EQ(outcome->result.toJsonObject(), api->roomInfo);

    // The ampersand belongs to the token and must be escaped with it. Unescaped, the query would
    // carry a second token with the accepted value, and the refusal expected below could fail to
    // come.
    auto wrongToken = ZQRoomInfoRequest::requestWithRoomID("c1", "guess&token=room-token");
    wrongToken->setSwitchDomain(request->switchDomain());
    auto refused = sendAndWait(wrongToken);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ZQRequestError::StatusOutOfRange);
}

TEST_F(PlatformRequestsTest, TimeslotsAndReminder) {
    auto timeslots = sendAndWait(ZQTimeslotsRequest::requestWithTeacherId(9001));
    ASSERT_FALSE(timeslots->error) << describe(timeslots->error);
    EXPECT_EQ(platform.requests().last().path(), "/teacher/api/v1/home/9001/timeslots");
    EXPECT_TRUE(timeslots->result.value<QJsonValue>().toObject().contains("data")); // the whole reply

    // Both ids go into the path, and the object is sent as a form, level=2, instead of JSON.
    auto update =
        sendAndWait(ZQTimeslotUpdateRequest::requestWithTeacherId(9001, 5, QJsonObject{{"level", 2}}));
    ASSERT_FALSE(update->error) << describe(update->error);
    const PlatformRequest seen = platform.requests().last();
    EXPECT_EQ(seen.path(), "/teacher/api/v1/home/9001/timeslot/5/updateLevel");
    EXPECT_EQ(seen.body, "level=2");

    // This request needs no parameters, and an empty list is a valid result for it.
    auto remind = sendAndWait(ZQRequest::requestWithParameters<ZQDevRemindRequest>());
    ASSERT_FALSE(remind->error) << describe(remind->error);
    EXPECT_EQ(remind->result.value<QJsonValue>(), QJsonValue(QJsonArray()));
}

} // namespace
