/*
 * Table-driven checks of how one room entry compares with another. Each row holds two JSON
 * parameter texts; both become events, and the first is asked to compare itself with the second.
 * Which text is a and which is b matters, because the comparison is not symmetric.
 */
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

struct ComparisonCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

// gtest finds this overload through the argument's namespace and prints the row's name instead of
// the struct's raw bytes.
void PrintTo(const ComparisonCase& c, std::ostream* os) {
    *os << c.name;
}

// The video line counts in one direction: a line only on the second event still compares equal, a
// line only on the first does not. Users are matched by uid alone, so 1, 2 equals 2, 1 even when x
// or role differ.
const ComparisonCase kEnterRoomCases[] = {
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
    EXPECT_EQ(room(c.a)->compare(*room(c.b)), c.same);
}

INSTANTIATE_TEST_SUITE_P(EnterRoom, RoomComparison, testing::ValuesIn(kEnterRoomCases),
                         [](const testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

} // namespace
