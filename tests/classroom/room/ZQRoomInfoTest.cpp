// The room roster: seat order, pen indexes and the disguise move, whatever the
// order of the JSON text; the participants the tiles are made for; and room
// JSON of the wrong shape.
#include "classroom/room/ZQRoomInfo.h"
#include "RoomTestSupport.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace RoomTest;

namespace {

// Builds rooms from JSON text and compares what can be read back from them: ids, pens and names,
// pulled out of the participant lists by small helpers. One table of well-formed rosters and one
// of malformed rooms each run through a parameterized test, the second also demanding a logged
// warning. The other tests change a room once it is filled, through setters, a second fill or a
// participant sent by the page, and check the order shown, the seat order and the pens afterwards.
// A text that yields no room gives a default one here, so tests that must tell the two apart call
// initWithInfo themselves.
ZQRoomInfo room(const char* text) {
    const auto info = ZQBaseObject::initWithInfo<ZQRoomInfo>(json(text));
    return info ? *info : ZQRoomInfo();
}

// Plain ids keep the order and any duplicates, so two lists are equal just when the same ids stand
// in the same places.
QList<quint64> ids(const QList<ZQRoomUser>& users) {
    QList<quint64> result;
    for (const ZQRoomUser& user : users)
        result << user.userid;
    return result;
}

// Pens come in the order of the list passed in: for students() that is the order shown, for
// originStudents() the seat order.
QList<qint64> pens(const QList<ZQRoomUser>& users) {
    QList<qint64> result;
    for (const ZQRoomUser& user : users)
        result << user.penIndex;
    return result;
}

// Participants compare equal by id, so their names are what shows whether an entry was really
// replaced.
QList<QString> names(const QList<ZQRoomUser>& users) {
    QList<QString> result;
    for (const ZQRoomUser& user : users)
        result << user.username;
    return result;
}

// The pens in seat order have no field of their own, because the test derives them from the length
// of originStudents.
struct RosterCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    const char* json;
    QList<quint64> students;       // as shown
    QList<qint64> studentPens;     // of the students as shown
    QList<quint64> originStudents; // in seat order
};

// GoogleTest finds this overload through the argument's namespace and prints a failing case by its
// name instead of dumping the struct's bytes.
void PrintTo(const RosterCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first case the seats 1, 2, 3 belong to 9, 5, 7, which fixes both the seat order and the
// pens 1, 2, 3. The disguise then moves 7 to the front without touching pens, so 7, 9, 5 carry 3,
// 1, 2. With isAutoClass 0 the seat numbers do not count: pens follow the given order 5, 7, 9, and
// the shown 7, 5, 9 carry 2, 1, 3. In ownIdTwice the entry left in front has pen 3, so it is the
// later of the two, while the seat order still holds both.
const RosterCase kRosterCases[] = {
    {"realTimeDisguised",
     R"({"roomid": "c1", "isAutoClass": 1, "userid": 7, "isDisguise": true,
         "students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}]})",
     {7, 9, 5},
     {3, 1, 2},
     {9, 5, 7}},
    // The students come before the fields they depend on in the text.
    {"realTimeDisguisedStudentsFirst",
     R"({"students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}],
         "isDisguise": true, "userid": 7, "isAutoClass": 1, "roomid": "c1"})",
     {7, 9, 5},
     {3, 1, 2},
     {9, 5, 7}},
    {"notRealTimeKeepsTheGivenOrder",
     R"({"roomid": "c1", "isAutoClass": 0, "userid": 7, "isDisguise": true,
         "students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}]})",
     {7, 5, 9},
     {2, 1, 3},
     {5, 7, 9}},
    {"notDisguisedKeepsSeatOrder",
     R"({"roomid": "c1", "isAutoClass": 1, "userid": 7,
         "students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}]})",
     {9, 5, 7},
     {1, 2, 3},
     {9, 5, 7}},
    {"ownStudentNotInTheRoom",
     R"({"roomid": "c1", "isAutoClass": 1, "userid": 4, "isDisguise": true,
         "students": [{"id": 5, "seatNo": 2}, {"id": 9, "seatNo": 1}]})",
     {9, 5},
     {1, 2},
     {9, 5}},
    // Equal seats keep the order they were given in.
    {"equalSeatsKeepTheirOrder",
     R"({"isAutoClass": 1, "students": [{"id": 1, "seatNo": 2}, {"id": 2, "seatNo": 1},
                                        {"id": 3, "seatNo": 2}, {"id": 4, "seatNo": 1}]})",
     {2, 4, 1, 3},
     {1, 2, 3, 4},
     {2, 4, 1, 3}},
    // Twice the own id: one entry is left, in front.
    {"ownIdTwice",
     R"({"isAutoClass": 1, "userid": 7, "isDisguise": true,
         "students": [{"id": 7, "seatNo": 1}, {"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}]})",
     {7, 5},
     {3, 2},
     {7, 5, 7}},
};

class RoomRoster : public testing::TestWithParam<RosterCase> {};

TEST_P(RoomRoster, OrdersPenIndexesAndMovesTheOwnStudent) {
    const RosterCase& c = GetParam();
    const ZQRoomInfo info = room(c.json);
    EXPECT_EQ(ids(info.students()), c.students);
    EXPECT_EQ(pens(info.students()), c.studentPens);
    EXPECT_EQ(ids(info.originStudents()), c.originStudents);
    // Pens in seat order run 1, 2, 3 without gaps, whatever the seat numbers are, and an id that
    // occurs twice uses up two pens.
    QList<qint64> seatPens;
    for (qsizetype i = 0; i < c.originStudents.size(); ++i)
        seatPens << i + 1;
    EXPECT_EQ(pens(info.originStudents()), seatPens);
    // No student in the table is given a role, so the 2 must have been set while the roster was
    // filled.
    for (const ZQRoomUser& student : info.students() + info.originStudents())
        EXPECT_EQ(student.role, 2u) << student.userid;
}

// Names each test after its case, so a failure or a filter shows the case and not its index.
INSTANTIATE_TEST_SUITE_P(RoomInfo, RoomRoster, testing::ValuesIn(kRosterCases),
                         [](const testing::TestParamInfo<RosterCase>& info) { return info.param.name; });

// Past the few elements a sort handles by insertion, only a stable sort keeps
// students of one seat number in the order given.
TEST(RoomInfo, ManyStudentsOfEqualSeatsKeepTheirGivenOrder) {
    QJsonArray students;
    QList<quint64> expected[3];
    // Forty students are needed because a sort that is not stable may still keep equal elements in
    // order when the list is short.
    for (quint64 id = 1; id <= 40; ++id) {
        // Ids 1, 2, 3, 4 get the seats 1, 2, 0, 1, so neighbours in the list never share a seat
        // and each seat's students lie scattered over it.
        const qint64 seat = qint64((id * 7) % 3);
        students.append(QJsonObject{{"id", qint64(id)}, {"seatNo", seat}});
        expected[seat] << id;
    }
    ZQRoomInfo info;
    info.fillWithInfo(QJsonObject{{"isAutoClass", 1}, {"students", students}});
    // Each group was collected in the given order, so joining the groups by rising seat, 0
    // included, is exactly what a stable sort by seat gives.
    EXPECT_EQ(ids(info.students()), expected[0] + expected[1] + expected[2]);
}

TEST(RoomInfo, FillsTheRoomsOwnFields) {
    // The own id is given as a text and must still be read as a number, and the key that the room
    // does not know must do no harm.
    const ZQRoomInfo info = room(R"({"roomid": "c1", "title": "Lesson 3", "role": 2, "userid": "7",
        "username": "Amy", "startTime": 1700000000000, "endTime": 1700001800000, "sTotalCount": 4,
        "teacher": {"id": 3, "username": "Tess", "role": 2, "penIndex": 5},
        "videoLine": {"sdkType": "TENCENT", "appid": "1400", "tencentSig": "sig", "tencentMapKey": "k"},
        "unknownKey": 1})");
    EXPECT_EQ(info.channelId, "c1");
    EXPECT_EQ(info.title, "Lesson 3");
    EXPECT_EQ(info.role, 2u);
    EXPECT_EQ(info.userid(), 7u);
    EXPECT_EQ(info.username, "Amy");
    // Whole milliseconds of this size are held exactly by a double, so plain equality is enough.
    EXPECT_EQ(info.startTime, 1700000000000.0);
    EXPECT_EQ(info.endTime, 1700001800000.0);
    EXPECT_EQ(info.sTotalCount, 4u);
    ASSERT_TRUE(info.teacher());
    // Whatever the JSON says, the teacher is the teacher with the first pen.
    EXPECT_EQ(info.teacher()->role, 1u);
    EXPECT_EQ(info.teacher()->penIndex, 0);
    EXPECT_EQ(info.teacher()->username, "Tess");
    ASSERT_TRUE(info.videoLine);
    EXPECT_TRUE(info.videoLine->selectsTencent());
    EXPECT_EQ(info.videoLine->tencentSig, "sig");
    // The JSON has no isAutoClass, and a room is not real time by default.
    EXPECT_FALSE(info.isRealTimeRoom());
}

TEST(RoomInfo, AllUsersPutTheTeacherFirstWhenThereIsOne) {
    // The fields without their outer braces, so that one roster can be wrapped both with and
    // without a teacher.
    const char* students = R"("isAutoClass": 1, "userid": 7, "isDisguise": true,
        "students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}])";
    // The temporary bytes live until the end of this statement, which is long enough, as room()
    // returns the room by value.
    const ZQRoomInfo without = room(QStringLiteral("{%1}").arg(students).toUtf8().constData());
    EXPECT_FALSE(without.teacher());
    EXPECT_EQ(ids(without.allUsers()), (QList<quint64>{7, 9, 5}));
    // This list follows the seats, so the own student 7 stays last here although the disguise puts
    // it first in allUsers().
    EXPECT_EQ(ids(without.sortUsersReferTeacher()), (QList<quint64>{9, 5, 7}));

    const ZQRoomInfo with =
        room(QStringLiteral(R"({"teacher": {"id": 3}, %1})").arg(students).toUtf8().constData());
    EXPECT_EQ(ids(with.allUsers()), (QList<quint64>{3, 7, 9, 5}));
    EXPECT_EQ(ids(with.sortUsersReferTeacher()), (QList<quint64>{3, 9, 5, 7}));
}

TEST(RoomInfo, ANewOwnIdOrDisguiseMovesTheOwnStudentFirst) {
    ZQRoomInfo info = room(R"({"isAutoClass": 1, "userid": 7,
        "students": [{"id": 5, "seatNo": 2}, {"id": 7, "seatNo": 3}, {"id": 9, "seatNo": 1}]})");
    // The own id alone moves nobody: 7 stays in its seat's place until the disguise is switched
    // on.
    ASSERT_EQ(ids(info.students()), (QList<quint64>{9, 5, 7}));
    info.setIsDisguise(true);
    EXPECT_EQ(ids(info.students()), (QList<quint64>{7, 9, 5}));
    // The move starts from the order shown so far. Taking 5 out of 7, 9, 5 and putting it first
    // gives 5, 7, 9; starting again from the seats 9, 5, 7 would give 5, 9, 7.
    info.setUserid(5);
    EXPECT_EQ(ids(info.students()), (QList<quint64>{5, 7, 9}));
    // Pens follow the seats, not the places shown.
    EXPECT_EQ(pens(info.students()), (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(ids(info.originStudents()), (QList<quint64>{9, 5, 7}));
}

// Participants are equal by id; a new roster of the same ids still replaces
// the old one.
TEST(RoomInfo, ARefillOfTheSameParticipantsTakesTheirNewDetails) {
    ZQRoomInfo info = room(R"({"isAutoClass": 1, "teacher": {"id": 3, "username": "Tess"},
        "students": [{"id": 5, "seatNo": 1, "username": "Amy"}, {"id": 7, "seatNo": 2, "username": "Ben"}]})");
    // This JSON leaves out isAutoClass, and the value of the first fill stays. The order 7, 5
    // below proves it: those are the new seats 1 and 2, while a room that is not real time would
    // keep the given order 5, 7.
    info.fillWithInfo(json(R"({"teacher": {"id": 3, "username": "Teresa"},
        "students": [{"id": 5, "seatNo": 2, "username": "Amelia"}, {"id": 7, "seatNo": 1, "username": "Benjamin"}]})"));
    ASSERT_TRUE(info.teacher());
    EXPECT_EQ(info.teacher()->username, "Teresa");
    EXPECT_EQ(ids(info.students()), (QList<quint64>{7, 5}));
    // The ids are the same before and after, so the names are needed to show that the old entries
    // are gone.
    EXPECT_EQ(names(info.students()), (QList<QString>{"Benjamin", "Amelia"}));
}

TEST(RoomInfo, EmptySeatsOnlyInRealTimeRoomsAndNotForADisguisedStudent) {
    // Two conditions decide. isAutoClass must be 1, as both 0 and 2 give false, and the user must
    // not be a disguised student. For role 1 the disguise makes no difference.
    const struct {
        const char* json;
        bool needNullNode;
    } cases[] = {
        {R"({"role": 2, "isAutoClass": 1, "isDisguise": true})", false},
        {R"({"role": 2, "isAutoClass": 1})", true},
        {R"({"role": 1, "isAutoClass": 1, "isDisguise": true})", true},
        {R"({"role": 1, "isAutoClass": 1})", true},
        {R"({"role": 1, "isAutoClass": 0})", false},
        {R"({"role": 2, "isAutoClass": 0})", false},
        {R"({"role": 2, "isAutoClass": 2})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(room(c.json).needNullNode(), c.needNullNode) << c.json;
}

// GoogleTest makes a new fixture for each test, so a participant added in one test is not there in
// the next.
class AddPageUser : public testing::Test {
protected:
    // The page calls a participant's id "uid" where the room's own JSON says "id". The optional is
    // what addJSUser() takes, so the result can be passed straight on.
    static std::optional<ZQJSBridgeUser> pageUser(const char* text) {
        return ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(text));
    }

    // Seats 2 and 3 give 5 and 7 the pens 1 and 2, since a pen is the place in seat order and not
    // the seat number. The disguised own student 7 is shown first, so the students start as 7, 5.
    ZQRoomInfo info = room(R"({"isAutoClass": 1, "userid": 7, "isDisguise": true,
        "teacher": {"id": 3, "username": "Tess"},
        "students": [{"id": 5, "seatNo": 2, "username": "Amy"}, {"id": 7, "seatNo": 3}]})");
};

TEST_F(AddPageUser, NothingGivenAddsNothing) {
    EXPECT_FALSE(info.addJSUser(std::nullopt));
    EXPECT_EQ(ids(info.allUsers()), (QList<quint64>{3, 7, 5}));
}

TEST_F(AddPageUser, ATeacherReplacesTheTeacher) {
    const auto added = info.addJSUser(pageUser(R"({"uid": 4, "role": 1, "username": "Tom", "seatNo": 6})"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->userid, 4u);
    ASSERT_TRUE(info.teacher());
    EXPECT_EQ(info.teacher()->userid, 4u);
    EXPECT_EQ(info.teacher()->username, "Tom");
    // The seat number 6 sent by the page has no bearing on a teacher, who keeps pen 0.
    EXPECT_EQ(info.teacher()->penIndex, 0);
    EXPECT_EQ(ids(info.students()), (QList<quint64>{7, 5}));
}

TEST_F(AddPageUser, ANewStudentTakesItsSeatAndPen) {
    const auto added = info.addJSUser(pageUser(R"({"uid": 9, "role": 2, "username": "Ida", "seatNo": 1})"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->userid, 9u);
    // Seat 1 comes before the seats 2 and 3 of 5 and 7, so the newcomer takes pen 1 and the others
    // move from 1 and 2 to 2 and 3. The returned participant already carries its new pen.
    EXPECT_EQ(added->penIndex, 1);
    EXPECT_EQ(added->role, 2u);
    EXPECT_EQ(ids(info.originStudents()), (QList<quint64>{9, 5, 7}));
    // The newcomer has the lowest seat but is still shown behind the disguised own student.
    EXPECT_EQ(ids(info.students()), (QList<quint64>{7, 9, 5}));
    EXPECT_EQ(pens(info.students()), (QList<qint64>{3, 1, 2}));
}

TEST_F(AddPageUser, AStudentAlreadyThereStaysAsItWas) {
    const auto added =
        info.addJSUser(pageUser(R"({"uid": 5, "role": 2, "username": "Amelia", "seatNo": 9})"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->userid, 5u);
    // The returned participant has the name the page sent, while the entry in the roster keeps
    // "Amy".
    EXPECT_EQ(added->username, "Amelia");
    EXPECT_EQ(ids(info.students()), (QList<quint64>{7, 5}));
    EXPECT_EQ(names(info.students()), (QList<QString>{"", "Amy"}));
    // The seat sent by the page is ignored as well. Seat 9 would have put 5 behind 7 and swapped
    // their pens to 1, 2.
    EXPECT_EQ(pens(info.students()), (QList<qint64>{2, 1}));
}

// The last two fields tell whether the room ends up with a teacher and a media line at all, not
// what these contain.
struct BadCase {
    const char* name;
    const char* json;
    quint64 userid;
    QList<quint64> students;
    bool teacher;
    bool videoLine;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Each is logged and leaves what it would have filled at its default.
const BadCase kBadCases[] = {
    {"negativeOwnId",
     R"({"userid": -7, "isDisguise": true, "students": [{"id": 5}, {"id": 7}]})",
     0,
     {5, 7},
     false,
     false},
    {"ownIdAWord", R"({"userid": "seven", "students": [{"id": 5}]})", 0, {5}, false, false},
    // A flag would otherwise be the id 1 and move that student first.
    {"ownIdAFlag",
     R"({"userid": true, "isDisguise": true, "students": [{"id": 5}, {"id": 1}]})",
     0,
     {5, 1},
     false,
     false},
    {"ownIdAFraction", R"({"userid": 7.5})", 0, {}, false, false},
    {"studentsAnObject", R"({"userid": 7, "students": {"id": 5}})", 7, {}, false, false},
    {"studentsAText", R"({"userid": 7, "students": "5,7"})", 7, {}, false, false},
    {"studentsNotObjects",
     R"({"userid": 7, "students": [5, {"id": 9}, null, "x", [7]]})",
     7,
     {9},
     false,
     false},
    {"studentIdNegative", R"({"students": [{"id": -5}, {"id": 9}]})", 0, {0, 9}, false, false},
    {"teacherAList", R"({"teacher": [3], "students": [{"id": 9}]})", 0, {9}, false, false},
    {"videoLineAText", R"({"videoLine": "TENCENT", "teacher": {"id": 3}})", 0, {}, true, false},
};

class BadRoomJson : public testing::TestWithParam<BadCase> {};

TEST_P(BadRoomJson, KeepsTheDefaultsAndSaysSo) {
    const BadCase& c = GetParam();
    // Must exist before the JSON is read, as it collects just what is logged during its lifetime.
    RoomWarnings warnings;
    const auto info = ZQBaseObject::initWithInfo<ZQRoomInfo>(json(c.json));
    // One bad field does not cost the whole room: initWithInfo still returns one, with the
    // readable rest filled in.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userid(), c.userid);
    // A student whose id is bad stays in the roster with id 0, so -5 and 9 give 0, 9. An entry
    // that is no object at all is dropped, so the mixed list of five leaves 9 alone.
    EXPECT_EQ(ids(info->students()), c.students);
    EXPECT_EQ(info->teacher().has_value(), c.teacher);
    EXPECT_EQ(info->videoLine.has_value(), c.videoLine);
    EXPECT_FALSE(warnings.lines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RoomInfo, BadRoomJson, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(RoomInfo, WellFormedJsonIsNotWarnedAbout) {
    RoomWarnings warnings;
    // The returned room is dropped, as the log is what counts here.
    room(kRosterCases[0].json);
    // An explicit null is treated like a missing key, not like a value of the wrong shape.
    room(R"({"userid": null, "students": null, "teacher": null, "videoLine": null})");
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
}

} // namespace
