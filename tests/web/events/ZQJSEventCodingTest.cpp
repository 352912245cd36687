// Each class's kinds at work: page parameters filled into the fields, fields
// written back for the page, and keys that reach into nested members.
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "EventTestSupport.h"
#include "PageEventKit.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/unregistered/ZQJSBenchmarkEvent.h"
#include "web/events/unregistered/ZQJSCpuUsageEvent.h"
#include "web/events/unregistered/ZQJSWebToastEvent.h"
#include "web/events/unregistered/ZQMJSLoginEvent.h"
#include "web/events/unregistered/ZQMJSLogoutEvent.h"
#include "web/events/unregistered/ZQStudentOutOfClassEvent.h"

#include <functional>

using namespace EventTest;

// An event whose fields take members of a nested object, two of them the same one.
class TestTeacherEvent : public ZQJSBridgeEvent {
    // Q_GADGET gives the class its own static meta-object, and the Q_PROPERTY lines make its
    // members visible to code that works by property name. Because the class is declared in a .cpp
    // file, moc's output is included at the end of it; without that include the meta-object would
    // be missing at link time.
    Q_GADGET
    ZQ_JS_EVENT("testTeacher")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(quint64 teacherId MEMBER teacherId)
    Q_PROPERTY(QString teacherKey MEMBER teacherKey)
    Q_PROPERTY(QString teacherName MEMBER teacherName)
    Q_PROPERTY(QString room MEMBER room)
public:
    quint64 teacherId = 0;
    QString teacherKey;
    QString teacherName;
    QString room;

protected:
    // Both teacherId and teacherKey read teacher.id, so one value is converted twice, each time to
    // the type of the field: 42 fills the number with 42 and the text with "42". A dot steps into
    // the member named before it, so teacher.profile.name goes two levels down. Names not mapped
    // here, such as room, are their own keys.
    QString jsonKeyForProperty(const QString& name) const override {
        if (name == u"teacherId" || name == u"teacherKey")
            return QStringLiteral("teacher.id");
        if (name == u"teacherName")
            return QStringLiteral("teacher.profile.name");
        return name;
    }
};
// Makes the class reachable by its name, which the KeyMap test relies on when it asks for
// TestTeacherEvent as text.
ZQ_REGISTER_JS_EVENT(TestTeacherEvent)

// An outgoing event written by model whose lists the sender may leave unset.
class TestRosterEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("testRoster")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeUser>> users MEMBER users)
    Q_PROPERTY(QStringList names MEMBER names)
    Q_PROPERTY(QString note MEMBER note)
public:
    // The optional keeps apart a list that was never set, which is left out of the output, and an
    // empty one, which is written as []. A plain QStringList such as names has no unset state
    // here, so it goes out as [] even when untouched.
    std::optional<QList<ZQJSBridgeUser>> users;
    QStringList names;
    // QString makes the same difference without an optional: a null string is left out, while an
    // empty but non-null one is written as "".
    QString note;
};
ZQ_REGISTER_JS_EVENT(TestRosterEvent)

namespace {

struct CodingDecodingCase {
    const char* name;
    const char* className;
    const char* params;
    const char* fields; // members the decoded fields must show; null: must hold nothing
};

void PrintTo(const CodingDecodingCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows share a few rules. A convertible value of another type is converted, so channel 9001
// becomes "9001" and uid "12" becomes 12; null or a value that cannot be converted leaves the
// field as it was initialised. Elements that are not objects drop out of a model list and the rest
// keep their order: enterRoomFull sends four users and keeps two. Fields a row does not list are
// not compared. In the native room entry a missing teacher leaves even the channel unset, although
// roomid was sent.
const CodingDecodingCase kCodingDecodingCases[] = {
    // By object: every declared field by its key, converted to the field's type.
    {"enterRoomFull", "ZQJSEnterRoomEvent",
     R"({"channel": 9001, "uid": "12", "role": 2, "timestamp": 1700000000123,
         "videoLine": {"sdkType": "TENCENT", "appid": "app", "tencentSig": "sig", "extra": 1},
         "users": [{"uid": 1, "role": 1, "username": "Ann", "x": 10, "y": "20", "microphone": 1, "camera": false,
                    "seatNo": 3},
                   7, "text", {"uid": "2", "ox": 1.5}],
         "x": 1, "oheight": 4.5, "unknown": true})",
     R"({"channel": "9001", "uid": 12, "role": 2, "timestamp": 1700000000123,
         "videoLine": {"sdkType": "TENCENT", "appid": "app", "tencentSig": "sig", "agoraToken": null, "extra": null},
         "users": [{"uid": 1, "role": 1, "username": "Ann", "x": 10, "y": 20, "microphone": true, "camera": false,
                    "seatNo": 3},
                   {"uid": 2, "ox": 1.5, "username": null}],
         "x": 1, "oheight": 4.5})"},
    {"enterRoomFromArray", "ZQJSEnterRoomEvent", R"([{"channel": "1"}])",
     R"({"channel": null, "uid": 0, "videoLine": null, "users": null, "timestamp": 0})"},
    {"enterRoomNullsKeepInitialValues", "ZQJSEnterRoomEvent",
     R"({"channel": null, "uid": null, "videoLine": null, "users": null, "timestamp": null})",
     R"({"channel": null, "uid": 0, "videoLine": null, "users": null, "timestamp": 0})"},
    {"enterRoomWrongTypesLeaveFieldsUnset", "ZQJSEnterRoomEvent",
     R"({"channel": {"a": 1}, "uid": [1], "role": "two", "videoLine": "TENCENT", "users": {"uid": 1}, "x": "left"})",
     R"({"channel": null, "uid": 0, "role": 0, "videoLine": null, "users": null, "x": 0})"},
    {"resetCamera", "ZQJSResetCameraEvent", R"({"all": 1, "uid": "5", "role": 3.0})",
     R"({"all": true, "uid": 5, "role": 3})"},
    {"resetCameraFlagFromZero", "ZQJSResetCameraEvent", R"({"all": 0, "uid": -4})",
     R"({"all": false, "uid": -4})"},
    {"audioPlay", "ZQJSAudioPlayEvent", R"({"action": "play", "audioSource": "a.mp3"})",
     R"({"action": "play", "audioSource": "a.mp3"})"},
    {"mixAudio", "ZQJSMixAudioEvent",
     R"({"audio_id": 12, "src": "https://cdn/a.mp3", "action": "play", "time": "1.5", "isRemotePlay": 0})",
     R"({"audio_id": "12", "src": "https://cdn/a.mp3", "action": "play", "time": 1.5, "isRemotePlay": false})"},
    {"multiAudio", "ZQJSMultiAudioEvent",
     R"({"audio_id": "3", "src": "b.mp3", "action": "stop", "loop": 2, "isRemotePlay": true})",
     R"({"audio_id": 3, "src": "b.mp3", "action": "stop", "loop": 2, "isRemotePlay": true})"},
    {"setVolume", "ZQJSSetVoumeEvent", R"({"uid": 4294967296123, "volume": true})",
     R"({"uid": 4294967296123, "volume": 1})"},
    {"cameraMoveStatus", "ZQCameraMoveStatusEvent", R"({"type": 2, "msg": "Not now"})",
     R"({"type": true, "msg": "Not now"})"},
    {"classroomStatusUpdated", "ZQClassroomStatusUpdatedEvent", R"({"action": "kickoff"})",
     R"({"action": "kickoff"})"},
    {"forceExitRoom", "ZQJSForceEixtRoomEvent", R"({"exitRoom": 1, "alert": false})",
     R"({"exitRoom": true, "alert": false})"},
    {"downGradingSpeed", "ZQJSEquipmentLimitEvent", R"({"action": "speed"})",
     R"({"action": "speed", "isLimit": false, "isFluent": true})"},
    {"downGradingClose", "ZQJSEquipmentLimitEvent", R"({"action": "close"})",
     R"({"action": "close", "isLimit": true, "isFluent": false})"},
    {"downGradingOutsideTable", "ZQJSEquipmentLimitEvent", R"({"action": "Speed"})",
     R"({"action": "Speed", "isLimit": false, "isFluent": false})"},
    {"fractionFillsTextInShortestForm", "ZQJSMixAudioEvent", R"({"audio_id": 0.1, "src": 2.5e-7})",
     R"({"audio_id": "0.1", "src": "2.5e-07"})"},
    {"moveCamera", "ZQJSMoveCameraEvent",
     R"({"action": "moving", "x": 1, "y": 2, "width": 3, "height": 4, "ox": 5, "oy": 6, "owidth": 7, "oheight": 8,
         "role": 2, "uid": "77", "moveAction": 2})",
     R"({"action": "moving", "x": 1, "y": 2, "width": 3, "height": 4, "ox": 5, "oy": 6, "owidth": 7, "oheight": 8,
         "role": 2, "uid": 77, "moveAction": null})"},

    // By list: the parameters are the array; object elements become models in order.
    {"cameraCloseInCapitals", "ZQJSCameraEvent", R"([{"action": "CLOSE", "uid": 7, "role": 1}])",
     R"({"cameraStatusList": [{"action": "CLOSE", "uid": 7, "role": 1, "mute": true}]})"},
    {"cameraOtherTextOpens", "ZQJSCameraEvent",
     R"([{"action": "closed", "uid": 7}, {"action": "open", "uid": 8}])",
     R"({"cameraStatusList": [{"mute": false, "uid": 7}, {"mute": false, "uid": 8}]})"},
    {"cameraSkipsNonObjects", "ZQJSCameraEvent",
     R"([1, {"action": "close", "uid": 3}, "x", null, [], {"uid": 4}])",
     R"({"cameraStatusList": [{"uid": 3, "mute": true}, {"uid": 4, "mute": false, "action": null}]})"},
    {"cameraFromObject", "ZQJSCameraEvent", R"({"cameraStatusList": [{"uid": 3}]})",
     R"({"cameraStatusList": null})"},
    {"cameraEmptyArray", "ZQJSCameraEvent", R"([])", R"({"cameraStatusList": []})"},
    {"microphone", "ZQJSMicrophoneEvent", R"([{"action": "Close", "uid": 9, "role": 3}])",
     R"({"microphoneList": [{"uid": 9, "role": 3, "mute": true}]})"},
    {"muteRemoteAudio", "ZQJSMuteRemoteAudioEvent",
     R"([{"uid": 7, "mute": "close"}, {"uid": "8", "mute": "on"}])",
     R"({"muteRemoteList": [{"uid": "7", "mute": "close", "muted": null}, {"uid": "8", "mute": "on"}]})"},
    {"userStatusUpdated", "ZQJSUserStatusEvent",
     R"([{"uid": 5, "x": 1, "y": 2, "width": 30, "height": 40, "microphone": true, "camera": 0}])",
     R"({"userStatusList": [{"uid": 5, "x": 1, "y": 2, "width": 30, "height": 40, "microphone": true,
                             "camera": false}]})"},
    {"updateOnlineUserList", "ZQOnlineUserEvent",
     R"([{"uid": 5, "role": 1, "online": 1}, {"uid": 6, "online": false}])",
     R"({"onlineUserList": [{"uid": 5, "role": 1, "online": true}, {"uid": 6, "role": 0, "online": false}]})"},
    {"resizeCamera", "ZQJSResizeEvent", R"([{"uid": 1, "ox": 3}, {"uid": 2}])",
     R"({"users": [{"uid": 1, "ox": 3}, {"uid": 2, "ox": 0}]})"},
    {"sendAudiosToClient", "ZQJSSendAudiosToClientEvent",
     R"([{"audio_id": 4, "src": "https://cdn/1.mp3", "is_long": 1, "isLongAudio": false, "left": 3, "top": 4,
          "cornerColor": "#fff", "CornerSize": 2, "cornerStyle": "round"},
         {"audio_id": "5"}])",
     R"({"audioList": [{"audio_id": "4", "src": "https://cdn/1.mp3", "is_long": true, "isLongAudio": false,
                        "left": 3, "top": 4, "cornerColor": "#fff", "CornerSize": 2, "cornerStyle": "round"},
                       {"audio_id": "5", "src": null}]})"},

    // One model: the parameters are the user itself.
    {"changeTeacherVideo", "ZQChangeTeacherEvent", R"({"uid": 3, "role": 1, "username": "T", "width": 320})",
     R"({"user": {"uid": 3, "role": 1, "username": "T", "width": 320}})"},
    {"changeTeacherVideoFromArray", "ZQChangeTeacherEvent", R"([{"uid": 3}])", R"({"user": null})"},
    {"addStudent", "ZQAddStudentEvent", R"({"uid": "44", "seatNo": "2"})",
     R"({"user": {"uid": 44, "seatNo": 2}})"},
    {"addStudentFromText", "ZQAddStudentEvent", R"("44")", R"({"user": null})"},

    // Classes that no component registers still decode by their kinds.
    {"alert", "ZQJSAlertEvent",
     R"({"message": "Leave?", "buttons": [{"text": "OK", "action": "quit"}, "Cancel", {"text": "No"}]})",
     R"({"message": "Leave?", "buttons": [{"text": "OK", "action": "quit"}, {"text": "No", "action": null}]})"},
    {"loading", "ZQJSLoadingEvent", R"({"action": "start"})", R"({"action": "start"})"},
    {"login", "ZQMJSLoginEvent", R"({"token": "abc"})", R"({"token": "abc"})"},
    {"outOfTheClassroom", "ZQStudentOutOfClassEvent",
     R"({"classroomId": 123, "userId": "5", "teacherId": 6, "status": 1})",
     R"({"classroomId": "123", "userId": 5, "teacherId": 6, "status": 1})"},
    {"pageReadyByPage", "ZQJSPageReadyEvent", R"({"page": "home"})", R"({"page": "home"})"},

    // The native page's room entry: students, then the teacher, as one list.
    {"nativeEnterRoom", "ZQMJSEnterRoomEvent",
     R"({"roomid": "r-1", "userid": 12, "role": 2, "username": "Kid", "startTime": 1000, "endTime": "2000",
         "videoLine": {"sdkType": "AGORA"}, "channel": "ignored",
         "students": [{"id": 12, "username": "Kid"}, 5, {"id": "13", "username": "Other"}],
         "teacher": {"id": 1, "username": "Ms T"}})",
     R"({"channel": "r-1", "uid": 12, "role": 2, "startTime": 1000, "endTime": 2000,
         "videoLine": {"sdkType": "AGORA"},
         "users": [{"uid": 12, "username": "Kid", "role": 2}, {"uid": 13, "username": "Other", "role": 2},
                   {"uid": 1, "username": "Ms T", "role": 1}]})"},
    {"nativeEnterRoomTeacherOnly", "ZQMJSEnterRoomEvent",
     R"({"teacher": {"username": "Ms T"}, "students": "none"})",
     R"({"channel": null, "uid": 0, "startTime": null, "users": [{"uid": 0, "username": "Ms T", "role": 1}]})"},
    {"nativeEnterRoomWithoutTeacher", "ZQMJSEnterRoomEvent",
     R"({"roomid": "r-1", "userid": 12, "channel": "c", "students": [{"id": 12}]})",
     R"({"channel": null, "uid": 0, "users": null})"},
};

// Adds nothing to the base; it gives the parameterized tests a suite of their own. They run as
// Catalogue/EventDecoding, so the plain TEST below that uses the name EventDecoding belongs to a
// different suite.
class EventDecoding : public testing::TestWithParam<CodingDecodingCase> {};

TEST_P(EventDecoding, FillsFieldsByItsKind) {
    const CodingDecodingCase& c = GetParam();
    const ZQJSBridgeEventPtr event = decoded(c.className, json(c.params));
    ASSERT_TRUE(event);
    // Turning the event's members into JSON lets one comparison serve every class in the table.
    // The match covers the members the row lists, and null there demands an unset member.
    expectMatches(fields(*event), json(c.fields));
}

// Each row's name becomes the last part of its test's name, so a single row can be run with
// --gtest_filter=*cameraEmptyArray. Names have to be unique in the table and made of letters,
// digits or underscores, or gtest aborts at start-up.
INSTANTIATE_TEST_SUITE_P(Catalogue, EventDecoding, testing::ValuesIn(kCodingDecodingCases),
                         [](const testing::TestParamInfo<CodingDecodingCase>& info) {
                             return info.param.name;
                         });

// Events decoded by none leave the page's parameters to the handler untouched.
TEST(EventDecoding, KindNoneKeepsParameters) {
    for (const char* className : {"ZQJSLoadedEvent", "ZQJSLeaveClassEvent", "ZQJSEarphoneEvent"}) {
        // Carries a timestamp because decoding by object would copy the 5 into the field of the
        // same name; the 0 checked below shows that nothing was decoded.
        const QJsonValue params = json(R"({"page": "classroom", "timestamp": 5})");
        const ZQJSBridgeEventPtr event = decoded(className, params);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->params, params) << className;
        EXPECT_EQ(event->timestamp, 0) << className;
    }
}

// A fixed send time in place of the clock, so that the encoded output can be compared exactly. The
// expected texts below spell the same number out, so they must change together with it. It is a
// whole number far below 2^53, which a double holds without rounding.
constexpr double kCodingSentAt = 1765929600123.0;

struct EncodingCase {
    const char* name;
    // A function rather than a finished event: the event is built inside the running test, after
    // static initialisation, and encodeParams gets a fresh one to write to.
    std::function<ZQJSBridgeEventPtr()> make; // the event as its sender fills it
    const char* params;                       // exactly what goes to the page
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

// Encoding by model writes numbers even when they are 0 but leaves out null text and unset
// optionals, so the move without a phase has ten zeros, a timestamp and no action. Encoding by
// list makes the array itself the params, which leaves no place for a timestamp. An event with no
// encoding kind sends what its sender put into params.
const EncodingCase kEncodingCases[] = {
    {"moveCameraByModel",
     [] {
         return PageEventKit::filled<ZQJSMoveCameraEvent>([](ZQJSMoveCameraEvent& e) {
             // Phase 2 is written as the text "end" in action; the number itself has no member in
             // the output.
             e.setMoveAction(2);
             e.x = 10.5;
             e.y = 20;
             e.width = 160;
             e.height = 90;
             e.ox = 1;
             e.oy = 2;
             e.owidth = 3;
             e.oheight = 4;
             e.role = 1;
             // Needs more than 32 bits, so a narrowing on the way would change it; still below
             // 2^53, so a JSON number carries it exactly.
             e.uid = 4294967296123;
         });
     },
     R"({"action": "end", "x": 10.5, "y": 20, "width": 160, "height": 90, "ox": 1, "oy": 2, "owidth": 3,
         "oheight": 4, "role": 1, "uid": 4294967296123, "timestamp": 1765929600123})"},
    {"moveCameraWithoutPhaseLeavesActionOut", [] { return PageEventKit::filled<ZQJSMoveCameraEvent>(); },
     R"({"x": 0, "y": 0, "width": 0, "height": 0, "ox": 0, "oy": 0, "owidth": 0, "oheight": 0, "role": 0, "uid": 0,
         "timestamp": 1765929600123})"},
    {"loginUnsetTokenLeftOut", [] { return PageEventKit::filled<ZQMJSLoginEvent>(); },
     R"({"timestamp": 1765929600123})"},
    {"login",
     [] { return PageEventKit::filled<ZQMJSLoginEvent>([](ZQMJSLoginEvent& e) { e.token = "t0k"; }); },
     R"({"token": "t0k", "timestamp": 1765929600123})"},
    {"logoutOnlyTimestamp", [] { return PageEventKit::filled<ZQMJSLogoutEvent>(); },
     R"({"timestamp": 1765929600123})"},
    {"outOfTheClassroom",
     [] {
         return PageEventKit::filled<ZQStudentOutOfClassEvent>([](ZQStudentOutOfClassEvent& e) {
             e.classroomId = "c-9";
             e.userId = 5;
             e.status = -1;
         });
     },
     R"({"classroomId": "c-9", "userId": 5, "teacherId": 0, "status": -1, "timestamp": 1765929600123})"},
    {"benchmarkWritesBothMembers",
     [] {
         // Unlike the camera move, this event writes both its number and the text derived from it:
         // code 2 gives benchmarkAction 2 and action "downgrade".
         return PageEventKit::filled<ZQJSBenchmarkEvent>(
             [](ZQJSBenchmarkEvent& e) { e.setBenchmarkAction(2); });
     },
     R"({"action": "downgrade", "benchmarkAction": 2, "timestamp": 1765929600123})"},
    {"equipmentLoadAbsentNumberLeftOut",
     [] { return PageEventKit::filled<ZQJSCpuUsageEvent>([](ZQJSCpuUsageEvent& e) { e.range = 0.25; }); },
     R"({"range": 0.25, "timestamp": 1765929600123})"},
    {"rosterUnsetListLeftOutEmptyListWritten", [] { return PageEventKit::filled<TestRosterEvent>(); },
     R"({"names": [], "timestamp": 1765929600123})"},
    {"rosterEmptyListsWritten",
     [] {
         return PageEventKit::filled<TestRosterEvent>([](TestRosterEvent& e) {
             // An empty list that was set comes out as [], whereas the row before, which never
             // touches users, has no such member.
             e.users = QList<ZQJSBridgeUser>();
             e.note = QStringLiteral("");
         });
     },
     R"({"users": [], "names": [], "note": "", "timestamp": 1765929600123})"},
    {"toastByList",
     [] {
         return PageEventKit::filled<ZQJSWebToastEvent>([](ZQJSWebToastEvent& e) {
             // QString() is a null link, so the first toast has no href member at all. The array
             // keeps the order of the list.
             e.toasts = {ZQJSBridgeToast::toastWithTitle("Saved", "success", QString()),
                         ZQJSBridgeToast::toastWithTitle("Open", "info", "https://example.org/a")};
         });
     },
     R"([{"text": "Saved", "type": "success"}, {"text": "Open", "type": "info", "href": "https://example.org/a"}])"},
    {"toastEmptyList", [] { return PageEventKit::filled<ZQJSWebToastEvent>(); }, R"([])"},
    {"kindNoneKeepsSenderParams",
     [] {
         return PageEventKit::filled<ZQJSCameraEvent>([](ZQJSCameraEvent& e) {
             e.params = json(R"({"as": "set"})");
             // Filling the list has to make no difference, because this class is decoded by list
             // but not encoded: the params set above go out as they are, without even a timestamp.
             e.cameraStatusList = QList<ZQJSBridgeDeviceStatus>{ZQJSBridgeDeviceStatus()};
         });
     },
     R"({"as": "set"})"},
};

class EventEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(EventEncoding, WritesParamsByItsKind) {
    const EncodingCase& c = GetParam();
    const ZQJSBridgeEventPtr e = c.make();
    // Must come before encodeParams, which copies the timestamp into the params; set afterwards,
    // it would be missing from the output being compared.
    e->timestamp = kCodingSentAt;
    e->encodeParams();
    // Whole-value equality, so a member too many fails just as a missing one does. The order of
    // members does not matter, as QJsonObject keeps its keys sorted, but the order within arrays
    // does.
    EXPECT_EQ(e->params, json(c.params)) << text(e->params).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EventEncoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// What the client writes, the page's side reads back into the same fields.
TEST(EventEncoding, MoveCameraRoundTrip) {
    // Some members are left alone, so the comparison at the end also covers those that travel as
    // 0.
    auto sent = PageEventKit::filled<ZQJSMoveCameraEvent>([](ZQJSMoveCameraEvent& e) {
        e.setMoveAction(1);
        e.x = 3.25;
        e.oheight = 99;
        e.uid = 12;
        e.role = 2;
    });
    sent->timestamp = kCodingSentAt;
    sent->encodeParams();
    const auto received =
        std::static_pointer_cast<ZQJSMoveCameraEvent>(decoded("ZQJSMoveCameraEvent", sent->params));
    // No moveAction member is written, so this 1 is worked back from the text "moving" in action.
    EXPECT_EQ(received->moveAction(), 1);
    EXPECT_EQ(fields(*received), fields(*sent));
}

TEST(KeyMap, DottedKeysReadNestedMembers) {
    struct KeyCase {
        const char* params;
        const char* fields;
    };
    // In the first payload teacher.id gives 42 and teacher.profile.name gives "Ms T". In the
    // second, profile is text, so there is nothing to step into and the name stays null; the id is
    // simply absent. In the third, teacher is an array, which is not searched even though its
    // element has an id. In the last, a top-level member literally called teacher.id is found as
    // well and gives 7 and "7".
    for (const KeyCase& c : {
             KeyCase{R"({"teacher": {"id": 42, "profile": {"name": "Ms T"}}, "room": "r"})",
                     R"({"teacherId": 42, "teacherKey": "42", "teacherName": "Ms T", "room": "r"})"},
             KeyCase{R"({"teacher": {"profile": "Ms T"}})",
                     R"({"teacherId": 0, "teacherKey": null, "teacherName": null})"},
             KeyCase{R"({"teacher": [{"id": 1}]})", R"({"teacherId": 0, "teacherKey": null})"},
             KeyCase{R"({"teacher.id": 7})", R"({"teacherId": 7, "teacherKey": "7"})"},
         }) {
        // Adds the payload to each failure message in this pass, since a mismatch alone would not
        // tell which one was read.
        SCOPED_TRACE(c.params);
        expectMatches(fields(*decoded("TestTeacherEvent", json(c.params))), json(c.fields));
    }
}

} // namespace

#include "ZQJSEventCodingTest.moc"
