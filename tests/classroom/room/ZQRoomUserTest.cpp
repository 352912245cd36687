// Participants: the same participant by user id, and ids taken from JSON only
// when they can be user ids.
#include "classroom/room/ZQRoomUser.h"
#include "RoomTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace RoomTest;

namespace {

// Makes participants by hand and from JSON to check two rules. Equality and hash look at the user
// id alone, which decides how lists and sets find, remove and merge participants. An id from JSON
// is taken when it is a whole number that is not negative, also written as text; otherwise it
// stays 0, with a warning unless it was absent or null.
ZQRoomUser user(quint64 id, const char* name, qint64 seat = 0) {
    ZQRoomUser u;
    u.userid = id;
    u.username = QString::fromLatin1(name);
    u.seatNo = seat;
    return u;
}

TEST(RoomUser, ListsFindContainAndRemoveByUserId) {
    // Two entries share id 5, so that indexOf() can show that it stops at the first and
    // removeAll() that it takes both.
    const QList<ZQRoomUser> room{user(5, "Amy", 1), user(7, "Ben", 2), user(5, "Amy again", 3)};
    const ZQRoomUser renamed = user(7, "Benjamin", 9);
    EXPECT_EQ(renamed, room.at(1));
    EXPECT_NE(user(5, "Ben"), room.at(1));
    EXPECT_TRUE(room.contains(renamed));
    EXPECT_EQ(room.indexOf(user(5, "")), 0);
    // Equal participants must hash alike, or the set below could keep both entries of id 5.
    // Hashing the id alone ensures that.
    EXPECT_EQ(qHash(renamed), qHash(quint64(7)));

    QList<ZQRoomUser> left = room;
    left.removeAll(user(5, ""));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).username, "Ben");
    EXPECT_EQ((QSet<ZQRoomUser>{room.begin(), room.end()}).size(), 2);
}

// An absent id and a bad one both end as 0, so the warning is what tells them apart.
struct IdCase {
    const char* name;
    const char* json;
    quint64 userid;
    bool warned;
};

void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

// The decimal text has spaces around it and a value beyond 32 bits, and must survive both.
const IdCase kIdCases[] = {
    {"number", R"({"id": 5})", 5, false},
    {"decimalText", R"({"id": " 12345678901 "})", 12345678901ull, false},
    {"absent", R"({"username": "Amy"})", 0, false},
    {"null", R"({"id": null})", 0, false},
    {"negativeNumber", R"({"id": -5})", 0, true},
    {"negativeText", R"({"id": "-5"})", 0, true},
    {"fraction", R"({"id": 1.5})", 0, true},
    {"flag", R"({"id": true})", 0, true},
    {"word", R"({"id": "abc"})", 0, true},
    {"object", R"({"id": {"value": 5}})", 0, true},
    {"list", R"({"id": [5]})", 0, true},
};

class RoomUserId : public testing::TestWithParam<IdCase> {};

TEST_P(RoomUserId, TakesOnlyWholeNumbersThatAreNotNegative) {
    const IdCase& c = GetParam();
    // Created before the parsing so that it catches what the parsing logs.
    RoomWarnings warnings;
    const auto participant = ZQBaseObject::initWithInfo<ZQRoomUser>(json(c.json));
    ASSERT_TRUE(participant);
    EXPECT_EQ(participant->userid, c.userid);
    EXPECT_EQ(!warnings.lines().isEmpty(), c.warned) << warnings.text();
}

INSTANTIATE_TEST_SUITE_P(RoomUser, RoomUserId, testing::ValuesIn(kIdCases),
                         [](const testing::TestParamInfo<IdCase>& info) { return info.param.name; });

} // namespace
