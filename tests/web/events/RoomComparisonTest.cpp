/*
 * Checks two separate notions of sameness: when an enter-room event counts as the same room as
 * another, and when two bridge users are the same participant. The room cases are pairs of page
 * parameters, each decoded into an event and compared in one fixed direction, because the
 * comparison is not symmetric. The user tests show that identity rests on the uid, while a refill
 * must still notice changes in other fields.
 */
#include "EventTestSupport.h"

#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

using namespace EventTest;

namespace {

std::shared_ptr<ZQJSEnterRoomEvent> room(const char* params) {
    // The cast is unchecked, so the class name given to decoded has to stay the one of the pointer
    // type.
    return std::static_pointer_cast<ZQJSEnterRoomEvent>(decoded("ZQJSEnterRoomEvent", json(params)));
}

struct ComparisonCase {
    const char* name;
    const char* a;
    const char* b;
    // What a.compare(b) must give; swapping a and b can change it. A videoLine present in b alone
    // still compares as same, but one present in a alone does not. Between two lines the sdkType
    // decides, with case, so TENCENT and tencent differ while another tencentSig does not matter.
    bool same;
};

void PrintTo(const ComparisonCase& c, std::ostream* os) {
    *os << c.name;
}

const ComparisonCase kCases[] = {
    {"usersInAnyOrder", R"({"channel": "r1", "users": [{"uid": 1}, {"uid": 2}]})",
     R"({"channel": "r1", "users": [{"uid": 2, "x": 40}, {"uid": 1, "role": 1}]})", true},
    {"fewerUsers", R"({"channel": "r1", "users": [{"uid": 1}, {"uid": 2}]})",
     R"({"channel": "r1", "users": [{"uid": 1}]})", false},
    {"moreUsers", R"({"channel": "r1", "users": [{"uid": 1}]})",
     R"({"channel": "r1", "users": [{"uid": 1}, {"uid": 2}]})", false},
    {"otherUser", R"({"channel": "r1", "users": [{"uid": 1}]})",
     R"({"channel": "r1", "users": [{"uid": 3}]})", false},
    {"noUsersOnEitherSide", R"({"channel": "r1"})", R"({"channel": "r1", "users": []})", true},
    {"otherChannel", R"({"channel": "r1"})", R"({"channel": "r2"})", false},
    {"channelAsNumberAndText", R"({"channel": 12})", R"({"channel": "12"})", true},
    {"lineOnlyOnTheOther", R"({"channel": "r1"})",
     R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT"}})", true},
    {"lineOnlyOnThis", R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT"}})", R"({"channel": "r1"})",
     false},
    {"sameEngineOtherCredentials",
     R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT", "tencentSig": "a"}})",
     R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT", "tencentSig": "b"}})", true},
    {"otherEngine", R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT"}})",
     R"({"channel": "r1", "videoLine": {"sdkType": "tencent"}})", false},
};

class RoomComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(RoomComparison, ComparesChannelLineAndUsers) {
    const ComparisonCase& c = GetParam();
    // The left event is the one asked, so the a column is "this" and the b column "the other" in
    // the case names.
    EXPECT_EQ(room(c.a)->compare(*room(c.b)), c.same);
}

INSTANTIATE_TEST_SUITE_P(EnterRoom, RoomComparison, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

TEST(BridgeUser, SameParticipantBySameUserId) {
    // a and b share uid 5 but differ in x, username and role; a and c differ in the uid alone.
    // Together they pin equality to the uid.
    const auto a = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 5, "x": 1, "username": "A"})"));
    const auto b = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 5, "x": 9, "role": 1})"));
    const auto c = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 6, "x": 1, "username": "A"})"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*c));
    EXPECT_EQ(qHash(*a), qHash(*b));
    // The hash must follow the same rule as isEqual, or equal users would land in different
    // buckets of a hash container.
    EXPECT_EQ(qHash(*a), qHash(quint64(5)));
    // A model of another class is never the same participant.
    ZQJSVideoLine line;
    EXPECT_FALSE(a->isEqual(line));
}

// Field-by-field equality still sees a changed frame, so a refilled user takes it.
TEST(BridgeUser, RefillTakesAChangedFrame) {
    auto event = room(R"({"users": [{"uid": 5, "x": 1}]})");
    // The same event is decoded twice, with uid 5 both times and x going from 1 to 2. If the
    // refill judged change by isEqual, the user would pass as unchanged and x would stay 1.
    event->params = json(R"({"users": [{"uid": 5, "x": 2}]})");
    event->decodeParams();
    ASSERT_EQ(event->users.size(), 1);
    EXPECT_EQ(event->users[0].x, 2);
}

} // namespace
