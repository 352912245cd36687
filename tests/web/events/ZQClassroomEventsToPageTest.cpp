// The classroom's events for the page: what each class writes when the event
// centre sends it, and that each is known by name under its wire name.
#include "EventTestSupport.h"
#include "PageEventKit.h"
#include "web/events/classroom/media/ZQJSCameraErrorEvent.h"
#include "web/events/classroom/media/ZQJSDeviceErrorEvent.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"
#include "web/events/classroom/media/ZQJSMicrophoneErrorEvent.h"
#include "web/events/classroom/media/ZQJSSystemQuality.h"
#include "web/events/classroom/media/ZQLiveKitOnlineEvent.h"
#include "web/events/classroom/media/ZQLiveKitStatusEvent.h"
#include "web/events/classroom/media/ZQMuteChangeEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomSuccessEvent.h"
#include "web/events/classroom/room/ZQJSExitRoomEvent.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"
#include "web/events/classroom/room/ZQJSRoomWindowCloseEvent.h"

#include <functional>

using namespace EventTest;

namespace {

// Put on each event before encoding, so the expected texts can hold a fixed number. It is below
// 2^53, so the double holds it exactly and it is compared as the whole number 1765929600123.
constexpr double kSentAt = 1765929600123.0;

// Fills one entry of the audio list. The ids are 64 bits wide: the cases use 4294967296123, which
// is 1000 * 2^32 + 123, so a cut to 32 bits anywhere on the way would show up as 123.
ZQJSBridgeAudioIndicator indicator(quint64 uid, quint64 volume) {
    ZQJSBridgeAudioIndicator i;
    i.uid = uid;
    i.volume = volume;
    return i;
}

// One event and its exact parameters. The event is built by a function rather than stored, so each
// test gets its own object to stamp and encode.
struct Case {
    const char* name;
    std::function<ZQJSBridgeEventPtr()> make; // the event as its sender fills it
    const char* params;                       // exactly what goes to the page
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Each name becomes part of a test name, so it must be unique and made of letters and digits. The
// cases come mostly in pairs, a filled event and one left at its defaults, because classes differ
// in whether an unset field is left out or written as zero.
const Case kCases[] = {
    {"onlineUsersIsTheObjectItself",
     [] {
         return PageEventKit::filled<ZQLiveKitOnlineEvent>([](ZQLiveKitOnlineEvent& e) {
             // The object becomes the whole of the parameters, so no timestamp is added, although
             // the test sets one on this event too. With nobody online it is an empty object, not
             // null.
             e.onlineData = json(R"({"12": true, "4294967296123": false})").toObject();
         });
     },
     R"({"12": true, "4294967296123": false})"},
    {"onlineUsersNobody", [] { return PageEventKit::filled<ZQLiveKitOnlineEvent>(); }, R"({})"},
    {"indicateAudioIsTheArrayWithoutTotal",
     [] {
         return PageEventKit::filled<ZQJSIndicateAudioEvent>([](ZQJSIndicateAudioEvent& e) {
             e.indicators = {indicator(0, 200), indicator(4294967296123, 3)};
             // 200 + 3 is set here but missing from the expected text: the page gets the bare
             // array of indicators, and a total written anywhere would fail the case.
             e.totalVolume = 203;
         });
     },
     R"([{"uid": 0, "volume": 200}, {"uid": 4294967296123, "volume": 3}])"},
    {"indicateAudioSilence", [] { return PageEventKit::filled<ZQJSIndicateAudioEvent>(); }, R"([])"},
    {"cameraError",
     [] {
         return PageEventKit::filled<ZQJSCameraErrorEvent>([](ZQJSCameraErrorEvent& e) {
             e.code = 1003;
             e.message = QString::fromUtf8("打开摄像头失败");
             e.uid = 77;
         });
     },
     R"({"code": 1003, "message": "打开摄像头失败", "uid": 77, "timestamp": 1765929600123})"},
    {"microphoneError",
     [] {
         return PageEventKit::filled<ZQJSMicrophoneErrorEvent>([](ZQJSMicrophoneErrorEvent& e) {
             // A negative code must go out with its sign.
             e.code = -1302;
             e.message = QString::fromUtf8("打开麦克风失败.");
             e.uid = 77;
         });
     },
     R"({"code": -1302, "message": "打开麦克风失败.", "uid": 77, "timestamp": 1765929600123})"},
    {"deviceErrorUnsetTextsLeftOut", [] { return PageEventKit::filled<ZQJSDeviceErrorEvent>(); },
     R"({"code": 0, "timestamp": 1765929600123})"},
    {"deviceError",
     [] {
         return PageEventKit::filled<ZQJSDeviceErrorEvent>([](ZQJSDeviceErrorEvent& e) {
             // With type and message set, both are written. The case before sets neither and
             // expects just code and timestamp, so an unset text is left out instead of being sent
             // empty.
             e.type = "playout";
             e.code = 3;
             e.message = QString::fromUtf8("音频播放设备发生错误");
         });
     },
     R"({"type": "playout", "code": 3, "message": "音频播放设备发生错误", "timestamp": 1765929600123})"},
    {"connectionLost", [] { return PageEventKit::filled<ZQLiveKitStatusEvent>(); },
     R"({"isOnline": 0, "timestamp": 1765929600123})"},
    {"connectionUp",
     [] {
         // The state is written as the number 1, or 0 when untouched. JSON true or false would not
         // compare equal to these.
         return PageEventKit::filled<ZQLiveKitStatusEvent>([](ZQLiveKitStatusEvent& e) { e.isOnline = 1; });
     },
     R"({"isOnline": 1, "timestamp": 1765929600123})"},
    {"muteChange",
     [] {
         return PageEventKit::filled<ZQMuteChangeEvent>([](ZQMuteChangeEvent& e) {
             // The id is given as a double and still comes out as a whole number. When userId and
             // mute are both unset they are left out, as the next case shows, so a missing mute
             // cannot be mistaken for 0.
             e.userId = 4294967296123.0;
             e.mute = 1;
         });
     },
     R"({"userId": 4294967296123, "mute": 1, "timestamp": 1765929600123})"},
    {"muteChangeWithoutNumbers", [] { return PageEventKit::filled<ZQMuteChangeEvent>(); },
     R"({"timestamp": 1765929600123})"},
    {"systemQualityFlagsAreZeroOrOne",
     [] {
         return PageEventKit::filled<ZQJSSystemQuality>([](ZQJSSystemQuality& e) {
             // The nested object goes out as given, including the empty array under "13".
             e.network =
                 json(R"({"12": [{"rxQuality": 1, "txQuality": 2, "uid": 12}], "13": []})").toObject();
             // The array passes through unconverted: 12.5 stays a number and "85" stays a text.
             e.cpu = json(R"([12.5, "85"])").toArray();
             e.mem = QJsonArray{300};
             // The setters have to bring a flag to 0 or 1: 2 and -1 both go out as 1, true as 1
             // and 0 as 0.
             e.setIsOldDevice(2); // a flag stored as some other non-zero value
             e.setIsWIFI(true);
             e.setIsWLAN(-1);
             e.setIsLowVideo(0);
         });
     },
     R"({"network": {"12": [{"rxQuality": 1, "txQuality": 2, "uid": 12}], "13": []}, "cpu": [12.5, "85"],
         "mem": [300], "isOldDevice": 1, "isWIFI": 1, "isWLAN": 1, "isLowVideo": 0, "timestamp": 1765929600123})"},
    {"systemQualityBeforeAnyNetworkQuality",
     [] {
         return PageEventKit::filled<ZQJSSystemQuality>([](ZQJSSystemQuality& e) {
             // Empty arrays that were set are written as [], whereas network, not set here, is
             // missing from the expected text. The four flags are written as 0 even though nothing
             // set them.
             e.cpu = QJsonArray();
             e.mem = QJsonArray();
         });
     },
     R"({"cpu": [], "mem": [], "isOldDevice": 0, "isWIFI": 0, "isWLAN": 0, "isLowVideo": 0,
         "timestamp": 1765929600123})"},
    {"enterRoomSuccessOfTheWebClassroom", [] { return PageEventKit::filled<ZQJSEnterRoomSuccessEvent>(); },
     R"({"isOldDevice": false, "isMiddleDevice": false, "board_top": 0, "board_left": 0,
         "timestamp": 1765929600123})"},
    {"enterRoomSuccessWithBoard",
     [] {
         return PageEventKit::filled<ZQJSEnterRoomSuccessEvent>([](ZQJSEnterRoomSuccessEvent& e) {
             // Offsets are written even when they are 0, as the case before shows. The device
             // flags of this event are JSON booleans, unlike isOldDevice of ZQJSSystemQuality,
             // which is 0 or 1; the page sees two different types under the same name.
             e.board_top = 64;
             e.board_left = 120;
         });
     },
     R"({"isOldDevice": false, "isMiddleDevice": false, "board_top": 64, "board_left": 120,
         "timestamp": 1765929600123})"},
    {"exitRoom",
     [] {
         return PageEventKit::filled<ZQJSExitRoomEvent>([](ZQJSExitRoomEvent& e) { e.uid = 4294967296123; });
     },
     R"({"uid": 4294967296123, "timestamp": 1765929600123})"},
    {"dispatcherSuccess",
     [] {
         return PageEventKit::filled<ZQJSNativeDispatcherResultEvent>([](ZQJSNativeDispatcherResultEvent& e) {
             e.success = "1";
             // The delay is a text, and %f always prints six decimals, so 23.5 is expected as
             // "23.500000". Formatting it differently here changes what the page receives.
             e.delay = QString::asprintf("%f", 23.5);
             e.ip = "10.0.0.8";
             e.nodeType = 2;
             e.epListUrl = "https://ep.test/list";
         });
     },
     R"({"success": "1", "delay": "23.500000", "ip": "10.0.0.8", "nodeType": 2, "epListUrl": "https://ep.test/list",
         "timestamp": 1765929600123})"},
    {"dispatcherFailureHasNoDelayNorIp",
     [] {
         return PageEventKit::filled<ZQJSNativeDispatcherResultEvent>([](ZQJSNativeDispatcherResultEvent& e) {
             // delay and ip stay unset and must be absent from the result, while nodeType and
             // epListUrl are still sent with a failure.
             e.success = "-1";
             e.nodeType = 1;
             e.epListUrl = "https://ep.test/list";
         });
     },
     R"({"success": "-1", "nodeType": 1, "epListUrl": "https://ep.test/list", "timestamp": 1765929600123})"},
    {"closeRoomClientOnlyTimestamp", [] { return PageEventKit::filled<ZQJSRoomWindowCloseEvent>(); },
     R"({"timestamp": 1765929600123})"},
};

class ClassroomEventsToPage : public testing::TestWithParam<Case> {};

TEST_P(ClassroomEventsToPage, WritesWhatThePageReads) {
    const Case& c = GetParam();
    const ZQJSBridgeEventPtr e = c.make();
    // Set after make and before encodeParams: the fields are turned into params at that call, so a
    // later change would not reach the page.
    e->timestamp = kSentAt;
    e->encodeParams();
    // The whole value is compared, so an extra member fails just like a missing one. The encoded
    // text is printed on failure to show which it was.
    EXPECT_EQ(e->params, json(c.params)) << text(e->params).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ClassroomEventsToPage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The parameterised tests run under the suite name Catalogue/ClassroomEventsToPage, so this plain
// test of the same suite name does not clash with them.
TEST(ClassroomEventsToPage, ClassesAreKnownByNameUnderTheirWireNames) {
    const std::pair<const char*, const char*> classes[] = {
        {"ZQLiveKitOnlineEvent", "clientOnlineUsers"},
        {"ZQJSIndicateAudioEvent", "indicateAudio"},
        {"ZQJSCameraErrorEvent", "cameraError"},
        {"ZQJSMicrophoneErrorEvent", "microphoneError"},
        {"ZQJSDeviceErrorEvent", "error"},
        {"ZQLiveKitStatusEvent", "agoraNetworkQuality"},
        {"ZQMuteChangeEvent", "muteChange"},
        {"ZQJSSystemQuality", "classroomSystemQuality"},
        {"ZQJSEnterRoomSuccessEvent", "enterRoomSuccess"},
        {"ZQJSExitRoomEvent", "exitRoom"},
        {"ZQJSNativeDispatcherResultEvent", "nativeDispatcherResult"},
        {"ZQJSRoomWindowCloseEvent", "closeRoomClient"},
    };
    for (const auto& [className, key] : classes) {
        const auto cls = ZQJSEventClass::named(QString::fromLatin1(className));
        // The class is used right below, so an unknown name has to end the test here.
        ASSERT_TRUE(cls) << className;
        EXPECT_EQ(cls->eventKey, QString::fromLatin1(key));
        const ZQJSBridgeEventPtr made = cls->make();
        // make returns a base class pointer; the meta object tells which class was really built.
        EXPECT_STREQ(made->modelMetaObject()->className(), className);
        // Nothing is ever read from the page into them: the parameters stay as they came.
        made->params = json(R"({"uid": 5, "code": 1})");
        made->decodeParams();
        // A fresh event of the same class is the measure. ZQJSCameraErrorEvent, for one, has both
        // uid and code, so if decoding filled them with 5 and 1 the two sets of fields would
        // differ.
        EXPECT_EQ(fields(*made), fields(*cls->make())) << className;
    }
}

} // namespace
