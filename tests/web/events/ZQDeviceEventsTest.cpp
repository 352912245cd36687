// The device pages' events: selections and tests filled from the page, the
// camera preview's frame, the device lists answered, and the tests' reports.
#include "EventTestSupport.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"
#include "web/events/devices/tests/ZQJSNetworkQualityEvent.h"
#include "web/events/devices/tests/ZQJSStartAudioRecordEvent.h"
#include "web/events/devices/tests/ZQJSTestDeviceEvent.h"

#include <cmath>
#include <limits>

using namespace EventTest;

namespace {

struct DecodingCase {
    const char* name;
    const char* className;
    const char* params;
    const char* fields;
    // Whether decoding must have logged a warning, which happens when a field could not be filled
    // and kept its default.
    bool logged;
};

void PrintTo(const DecodingCase& c, std::ostream* os) {
    *os << c.name;
}

// Numbers are accepted for texts without a warning: 42 becomes "42". A missing member, an array or
// an object gives a null text and a warning. The data member is kept in whatever form it has, even
// the number 3, and there the warning comes from type, which was an object. A data of null is
// logged like a missing one.
const DecodingCase kDecodingCases[] = {
    {"selectCamera", "ZQJSSelectCameraEvent", R"({"deviceId": "cam-1"})", R"({"deviceId": "cam-1"})", false},
    {"selectMicrophoneNumericId", "ZQJSSelectMicrophoneEvent", R"({"deviceId": 42})", R"({"deviceId": "42"})",
     false},
    {"selectPlaybackMissingId", "ZQJSSelectPlaybackEvent", R"({"id": "spk"})", R"({"deviceId": null})", true},
    {"selectCameraIdOfWrongType", "ZQJSSelectCameraEvent", R"({"deviceId": ["cam-1"]})",
     R"({"deviceId": null})", true},
    {"selectCameraFromText", "ZQJSSelectCameraEvent", R"("cam-1")", R"({"deviceId": null})", true},
    {"testDeviceCamera", "ZQJSTestDeviceEvent",
     R"({"type": "camera", "action": "start", "data": {"x": 10.7, "y": 20, "width": 320, "height": 240}})",
     R"({"type": "camera", "action": "start", "data": {"x": 10.7, "y": 20, "width": 320, "height": 240}})",
     false},
    {"testDeviceWithoutData", "ZQJSTestDeviceEvent", R"({"type": "network", "action": "stop"})",
     R"({"type": "network", "action": "stop"})", true},
    {"testDeviceWrongTypes", "ZQJSTestDeviceEvent", R"({"type": {"kind": "camera"}, "action": 1, "data": 3})",
     R"({"type": null, "action": "1", "data": 3})", true},
    {"newTestDevice", "ZQJSNewDeviceTestEvent", R"({"type": "microphone", "action": "start", "data": null})",
     R"({"type": "microphone", "action": "start"})", true},
    {"newTestDeviceFromArray", "ZQJSNewDeviceTestEvent", R"([{"type": "microphone"}])",
     R"({"type": null, "action": null})", true},
    // The list events take no parameters; whatever comes is left to the handler.
    {"cameraListTakesAnything", "ZQJSCameraListEvent", R"([1, 2])", R"({"timestamp": 0})", false},
};

class DeviceEventDecoding : public testing::TestWithParam<DecodingCase> {};

TEST_P(DeviceEventDecoding, FillsFieldsAndLogsWhatKeptItsDefault) {
    const DecodingCase& c = GetParam();
    // Has to exist before the decoding below, so that the warnings logged there are collected.
    EventWarnings warnings;
    const ZQJSBridgeEventPtr event = decoded(c.className, json(c.params));
    // The event is dereferenced next, so a class name that yields no event must end the test here.
    ASSERT_TRUE(event);
    expectMatches(fields(*event), json(c.fields));
    // Checked both ways: a warning for well-formed parameters fails the case just as a missing one
    // does.
    EXPECT_EQ(!warnings.lines().isEmpty(), c.logged) << warnings.text();
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceEventDecoding, testing::ValuesIn(kDecodingCases),
                         [](const testing::TestParamInfo<DecodingCase>& info) { return info.param.name; });

TEST(DeviceEvents, EachEventNamesItsKind) {
    // The kind belongs to the class, so even an event that was never filled from the page names
    // it.
    EXPECT_EQ(ZQJSCameraListEvent().deviceType(), ZQDeviceItem::Camera);
    EXPECT_EQ(ZQJSMicrophoneListEvent().deviceType(), ZQDeviceItem::Microphone);
    EXPECT_EQ(ZQJSPlaybackListEvent().deviceType(), ZQDeviceItem::Speaker);
    ZQJSSelectPlaybackEvent speaker;
    // A selection event turns its id and its own kind into one device item; the id alone would not
    // say which sort of device is meant.
    speaker.deviceId = "spk-2";
    EXPECT_EQ(speaker.deviceItem().deviceType, ZQDeviceItem::Speaker);
    EXPECT_EQ(speaker.deviceItem().deviceId, "spk-2");
    EXPECT_EQ(ZQJSSelectCameraEvent().deviceItem().deviceType, ZQDeviceItem::Camera);
    EXPECT_EQ(ZQJSSelectMicrophoneEvent().deviceItem().deviceType, ZQDeviceItem::Microphone);
}

// The preview's frame takes each member's integer part; what gives no
// integer a widget could take counts as 0.
TEST(DeviceEvents, CameraPreviewFrame) {
    struct Case {
        const char* data;
        QRect frame;
    };
    // Fractions are cut towards zero, so 10.7 gives 10 and -3.9 gives -3. Texts count by their
    // leading number: "5" is 5 and "240px" is 240, but "left" is 0. 1e300 does not fit an integer
    // and gives 0. A position may be negative, a size may not: width -3 becomes 0. Each member is
    // judged alone, so a bad one leaves the others intact.
    const Case cases[] = {
        {R"({"x": 10.7, "y": 20, "width": 320, "height": 240})", QRect(10, 20, 320, 240)},
        {R"({"x": "5", "y": -3.9, "width": 0.5, "height": "240px"})", QRect(5, -3, 0, 240)},
        {R"({"x": 1, "y": 2, "width": 320})", QRect(1, 2, 320, 0)},
        {R"({"x": "left", "y": 2, "width": "wide", "height": 2})", QRect(0, 2, 0, 2)},
        {R"({"x": 1e300, "y": null, "width": {"w": 3}, "height": [4]})", QRect(0, 0, 0, 0)},
        {R"({"x": 1, "y": 2, "width": -3, "height": 4})", QRect(1, 2, 0, 4)},
        {R"([1, 2, 3, 4])", QRect(0, 0, 0, 0)},
        {R"(null)", QRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ZQJSTestDeviceEvent event;
        // The field is set directly, without decoding, so the frame is tested on data of any form.
        event.data = json(c.data);
        EXPECT_EQ(event.previewFrame(), c.frame);
    }
}

TEST(DeviceEvents, ListsAnswerInTheGivenOrderAndNoListAnswersEmpty) {
    Answers answers;
    ZQJSMicrophoneListEvent event;
    event.handler = answers.reply();
    // The order is mic-2 before mic-1 so that sorting would be noticed, and the quotes in the
    // first name must be escaped to survive as JSON.
    event.answerDevices(
        QList<ZQDeviceItem>{{"mic-2", "USB \"Desk\" Mic", ZQDeviceItem::Microphone},
                            {"mic-1", QString::fromUtf8("内置麦克风"), ZQDeviceItem::Microphone}});
    // A missing list and an empty one give the page the same answer, code 0 with "[]", so it can
    // parse data in either case.
    event.answerDevices(std::nullopt);
    event.answerDevices(QList<ZQDeviceItem>());

    // One answer per call; the count also guards the indexes used below.
    ASSERT_EQ(answers.received.size(), 3);
    const QJsonObject first = answers.received[0].toObject();
    EXPECT_EQ(first.value("code"), 0);
    // data is a text that itself holds JSON. It is parsed again before comparing, so the order of
    // members and the spacing inside it do not matter.
    EXPECT_EQ(
        json(first.value("data").toString().toUtf8().constData()),
        json(
            R"([{"deviceId": "mic-2", "name": "USB \"Desk\" Mic"}, {"deviceId": "mic-1", "name": "内置麦克风"}])"));
    EXPECT_EQ(answers.received[1], json(R"({"code": 0, "data": "[]"})"));
    EXPECT_EQ(answers.received[2], json(R"({"code": 0, "data": "[]"})"));
}

TEST(DeviceEvents, SelectionFailureIsAnsweredWithItsReason) {
    Answers answers;
    ZQJSSelectCameraEvent event;
    event.answerFailure("no media engine"); // no reply function: nothing happens
    event.handler = answers.reply();
    event.answerFailure("no such device");
    // Exactly one answer, from the second call: the failure reported before the handler was set is
    // not kept and sent later.
    ASSERT_EQ(answers.received.size(), 1);
    EXPECT_EQ(answers.received[0], json(R"({"code": -1, "error": "no such device"})"));
}

TEST(DeviceEvents, TestReportsForThePage) {
    ZQJSNetworkQualityEvent quality;
    // 12.5 lies above 10 and not above 20, which gives 3. uid and txQuality are not set and must
    // still be written as 0.
    quality.rxQuality = ZQJSNetworkQualityEvent::qualityForSpeed(12.5);
    quality.timestamp = 5;
    quality.encodeParams();
    EXPECT_EQ(quality.params, json(R"({"uid": 0, "txQuality": 0, "rxQuality": 3, "timestamp": 5})"));

    ZQJSStartAudioRecordEvent record;
    // A negative status goes out unchanged, with no other member than the timestamp.
    record.status = -2;
    record.timestamp = 6;
    record.encodeParams();
    EXPECT_EQ(record.params, json(R"({"status": -2, "timestamp": 6})"));

    // The limits belong to the lower band: above 20 gives 1, above 10 up to and including 20 gives
    // 3, and the rest gives 6. So 20 is 3 and 10 is 6. A negative speed and NaN, which compares
    // false with everything, count as 6 too, while infinity is 1.
    const struct {
        double speed;
        qint64 quality;
    } speeds[] = {{20.5, 1}, {20, 3}, {10.01, 3},        {10, 6},
                  {0, 6},    {-1, 6}, {std::nan(""), 6}, {std::numeric_limits<double>::infinity(), 1}};
    for (const auto& s : speeds)
        EXPECT_EQ(ZQJSNetworkQualityEvent::qualityForSpeed(s.speed), s.quality) << s.speed;
}

} // namespace
