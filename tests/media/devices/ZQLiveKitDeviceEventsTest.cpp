// The page's device lists and selections over a media session: lists in the
// session's order, and a selection that fails, answered as a failure, when
// there is no session or the session has no such device.
#include "media/devices/ZQLiveKitDeviceEvents.h"
#include "MediaTestSupport.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A session with devices of each kind that notes every selection and answers
// it with the code the test sets.
class DeviceLiveKit : public ZQBaseLiveKit {
public:
    // The user id, channel and Agora type are fixed, since these tests only vary the devices and
    // the answers.
    explicit DeviceLiveKit(MediaTestServices& media)
        : ZQBaseLiveKit(4242, QStringLiteral("chan-9"), Agora, media.services(), media.env.notifications) {}

    // Completes before it returns, so a test can check the answer straight after the call without
    // running an event loop.
    void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) override {
        if (!completion)
            return;
        // No list at all is a different answer from an empty list. The page's list must come out
        // as "[]" for both, and a selection then finds no such device.
        if (!listsDevices) {
            completion(std::nullopt);
            return;
        }
        // Filters without sorting, so the order of `devices` is the order the page must see.
        DeviceList list;
        for (const ZQDeviceItem& device : devices) {
            if (device.deviceType == type)
                list << device;
        }
        completion(list);
    }
    // Notes the request before answering it, so a refused selection leaves a trace as well. The
    // type goes in as its number: camera "cam-2" becomes "0:cam-2", a microphone starts with 1 and
    // a speaker with 2.
    qint32 setSelectedDevice(const ZQDeviceItem& device) override {
        selected << QStringLiteral("%1:%2").arg(device.deviceType).arg(device.deviceId);
        return selectResult;
    }

    bool listsDevices = true;
    // Two cameras, so that a list can show its order, and one device of each other kind, so that a
    // lookup in the wrong kind fails.
    DeviceList devices{{"cam-1", "Front", ZQDeviceItem::Camera},
                       {"cam-2", "USB", ZQDeviceItem::Camera},
                       {"mic-1", "Built-in", ZQDeviceItem::Microphone},
                       {"spk-1", "Speakers", ZQDeviceItem::Speaker}};
    QStringList selected;
    qint32 selectResult = 0;
};

// Collects what the handlers are given. The handlers hold a pointer to this object, so it must
// stay in place and outlive the events that carry them.
struct Answers {
    QList<QJsonObject> received;
    ZQBridgeReply reply() {
        return [this](const QJsonValue& answer) { received << answer.toObject(); };
    }
};

// The list travels as JSON text inside the "data" string, so it is parsed a second time here. Text
// that is no array would read as an empty one, which is why the empty case below compares the raw
// "[]".
QJsonValue answeredList(const QJsonObject& answer) {
    return QJsonDocument::fromJson(answer.value("data").toString().toUtf8()).array();
}

class DeviceEvents : public ::testing::Test {
protected:
    // Declared before `liveKit`, whose constructor takes it; members are built in this order.
    MediaTestServices media;
    DeviceLiveKit liveKit{media};
    Answers answers;
};

TEST_F(DeviceEvents, ListsAnswerTheSessionsDevicesOfTheirKind) {
    ZQJSCameraListEvent cameras;
    ZQJSMicrophoneListEvent microphones;
    ZQJSPlaybackListEvent speakers;
    // One loop over the common base type; its order fixes which index of `received` belongs to
    // which kind.
    for (ZQJSDeviceListEvent* event :
         std::initializer_list<ZQJSDeviceListEvent*>{&cameras, &microphones, &speakers}) {
        event->handler = answers.reply();
        ZQLiveKitDeviceEvents::answerDeviceList(*event, &liveKit);
    }
    ASSERT_EQ(answers.received.size(), 3);
    EXPECT_EQ(answeredList(answers.received[0]),
              QJsonArray({QJsonObject{{"deviceId", "cam-1"}, {"name", "Front"}},
                          QJsonObject{{"deviceId", "cam-2"}, {"name", "USB"}}}));
    EXPECT_EQ(answeredList(answers.received[1]),
              QJsonArray({QJsonObject{{"deviceId", "mic-1"}, {"name", "Built-in"}}}));
    EXPECT_EQ(answeredList(answers.received[2]),
              QJsonArray({QJsonObject{{"deviceId", "spk-1"}, {"name", "Speakers"}}}));

    // No session, a session that lists nothing, or one without such devices: [].
    answers.received.clear();
    // `cameras` still carries the handler from the loop, so the next three answers land in the
    // list just cleared.
    ZQLiveKitDeviceEvents::answerDeviceList(cameras, nullptr);
    liveKit.devices.clear();
    ZQLiveKitDeviceEvents::answerDeviceList(cameras, &liveKit);
    liveKit.listsDevices = false;
    ZQLiveKitDeviceEvents::answerDeviceList(cameras, &liveKit);
    ASSERT_EQ(answers.received.size(), 3);
    for (const QJsonObject& answer : answers.received)
        EXPECT_EQ(answer, QJsonObject({{"code", 0}, {"data", "[]"}}));
}

TEST_F(DeviceEvents, SelectionFailsWithoutSessionOrDevice) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ZQJSSelectDeviceEvent>()> event;
        bool withSession;
        bool listsDevices;
        qint32 sessionResult;
        qint32 result;
        // Tells a lookup that failed before reaching the session from a selection the session
        // refused.
        const char* selected; // what the session was asked to select; "" for nothing
        const char* error;    // the failure answered; nullptr for no answer
    };
    auto camera = [](const char* id) {
        auto e = std::make_shared<ZQJSSelectCameraEvent>();
        e->deviceId = id;
        return std::static_pointer_cast<ZQJSSelectDeviceEvent>(e);
    };
    auto microphone = [](const char* id) {
        auto e = std::make_shared<ZQJSSelectMicrophoneEvent>();
        e->deviceId = id;
        return std::static_pointer_cast<ZQJSSelectDeviceEvent>(e);
    };
    auto speaker = [](const char* id) {
        auto e = std::make_shared<ZQJSSelectPlaybackEvent>();
        e->deviceId = id;
        return std::static_pointer_cast<ZQJSSelectDeviceEvent>(e);
    };
    // "id of another kind" asks for a speaker "mic-1": the id exists, but only among the
    // microphones, so nothing is selected and the result is -1. When the session refuses with -2,
    // that number is returned and quoted in the error text, while the answered code stays -1.
    const Case cases[] = {
        {"camera", [&] { return camera("cam-2"); }, true, true, 0, 0, "0:cam-2", nullptr},
        {"microphone", [&] { return microphone("mic-1"); }, true, true, 0, 0, "1:mic-1", nullptr},
        {"speaker", [&] { return speaker("spk-1"); }, true, true, 0, 0, "2:spk-1", nullptr},
        {"no session", [&] { return camera("cam-2"); }, false, true, 0, -1, "", "no media engine"},
        {"unknown id", [&] { return camera("cam-9"); }, true, true, 0, -1, "", "no such device"},
        {"id of another kind", [&] { return speaker("mic-1"); }, true, true, 0, -1, "", "no such device"},
        {"empty id", [&] { return microphone(""); }, true, true, 0, -1, "", "no such device"},
        {"session lists nothing", [&] { return camera("cam-1"); }, true, false, 0, -1, "", "no such device"},
        {"session refuses", [&] { return camera("cam-1"); }, true, true, -2, -2, "0:cam-1",
         "the device was not selected (-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session and one list of answers, so what the previous case left must
        // go first.
        answers.received.clear();
        liveKit.selected.clear();
        liveKit.listsDevices = c.listsDevices;
        liveKit.selectResult = c.sessionResult;
        const auto event = c.event();
        event->handler = answers.reply();
        EXPECT_EQ(ZQLiveKitDeviceEvents::selectDevice(*event, c.withSession ? &liveKit : nullptr), c.result);
        EXPECT_EQ(liveKit.selected.join(","), c.selected);
        // `selectDevice` sends no answer of its own on success; the caller sees only the result 0.
        if (!c.error) {
            EXPECT_TRUE(answers.received.isEmpty());
        } else {
            ASSERT_EQ(answers.received.size(), 1);
            EXPECT_EQ(answers.received[0], QJsonObject({{"code", -1}, {"error", c.error}}));
        }
    }
}

} // namespace
