/*
 * Checks the params that client events write for the page and the envelope in which an answer goes
 * back. Each table case builds an event, then the test stamps it with a fixed time and calls
 * encodeParams, in that order because the stamp is written into the params. The result is compared
 * as a whole JSON value, so a member too many fails just like a missing one. A round trip then
 * feeds written params through decoded to see the same fields return.
 */
#include "EventTestSupport.h"

#include "web/events/catalogue/ZQJSEventAnswer.h"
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

namespace {

constexpr double kSentAt = 1765929600123.0;

struct EncodingCase {
    const char* name;
    // Builds the event when the test runs, not while the static table is set up.
    std::function<ZQJSBridgeEventPtr()> make; // the event as its sender fills it
    const char* params;                       // exactly what goes to the page
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of EncodingCase;
// without it a failure prints raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

// T must be named by the caller, since a lambda does not let it be deduced. An empty fill tests
// false and leaves the event at its defaults.
template <class T> std::shared_ptr<T> event(std::function<void(T&)> fill = {}) {
    auto e = std::make_shared<T>();
    e->eventName = T::eventKey();
    if (fill)
        fill(*e);
    return e;
}

// Unset texts such as token are left out, while numbers such as x are written even at 0. Each name
// also becomes part of a test name, so it must be unique and made of letters, digits or
// underscores.
const EncodingCase kCases[] = {
    {"moveCameraByModel",
     [] {
         return event<ZQJSMoveCameraEvent>([](ZQJSMoveCameraEvent& e) {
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
             // Above 4294967296, the count of values 32 bits can hold, so a cut to 32 bits would
             // show.
             e.uid = 4294967296123;
         });
     },
     R"({"action": "end", "x": 10.5, "y": 20, "width": 160, "height": 90, "ox": 1, "oy": 2, "owidth": 3,
         "oheight": 4, "role": 1, "uid": 4294967296123, "timestamp": 1765929600123})"},
    {"moveCameraWithoutPhaseLeavesActionOut", [] { return event<ZQJSMoveCameraEvent>(); },
     R"({"x": 0, "y": 0, "width": 0, "height": 0, "ox": 0, "oy": 0, "owidth": 0, "oheight": 0, "role": 0, "uid": 0,
         "timestamp": 1765929600123})"},
    {"loginUnsetTokenLeftOut", [] { return event<ZQMJSLoginEvent>(); }, R"({"timestamp": 1765929600123})"},
    {"login", [] { return event<ZQMJSLoginEvent>([](ZQMJSLoginEvent& e) { e.token = "t0k"; }); },
     R"({"token": "t0k", "timestamp": 1765929600123})"},
    {"logoutOnlyTimestamp", [] { return event<ZQMJSLogoutEvent>(); }, R"({"timestamp": 1765929600123})"},
    {"outOfTheClassroom",
     [] {
         return event<ZQStudentOutOfClassEvent>([](ZQStudentOutOfClassEvent& e) {
             e.classroomId = "c-9";
             e.userId = 5;
             e.status = -1;
         });
     },
     R"({"classroomId": "c-9", "userId": 5, "teacherId": 0, "status": -1, "timestamp": 1765929600123})"},
    {"benchmarkWritesBothMembers",
     [] { return event<ZQJSBenchmarkEvent>([](ZQJSBenchmarkEvent& e) { e.setBenchmarkAction(2); }); },
     R"({"action": "downgrade", "benchmarkAction": 2, "timestamp": 1765929600123})"},
    {"equipmentLoadAbsentNumberLeftOut",
     [] { return event<ZQJSCpuUsageEvent>([](ZQJSCpuUsageEvent& e) { e.range = 0.25; }); },
     R"({"range": 0.25, "timestamp": 1765929600123})"},
    {"toastByList",
     [] {
         return event<ZQJSWebToastEvent>([](ZQJSWebToastEvent& e) {
             // The null href is left out of the first toast. The params are a list here, so the
             // time stamp has no place in them.
             e.toasts = {ZQJSBridgeToast::toastWithTitle("Saved", "success", QString()),
                         ZQJSBridgeToast::toastWithTitle("Open", "info", "https://example.org/a")};
         });
     },
     R"([{"text": "Saved", "type": "success"}, {"text": "Open", "type": "info", "href": "https://example.org/a"}])"},
    {"toastEmptyList", [] { return event<ZQJSWebToastEvent>(); }, R"([])"},
    {"kindNoneKeepsSenderParams",
     [] {
         return event<ZQJSCameraEvent>([](ZQJSCameraEvent& e) {
             e.params = json(R"({"as": "set"})");
             // A filled field that must not reach the page: this kind sends the params as the
             // sender set them.
             e.cameraStatusList.append(ZQJSBridgeDeviceStatus());
         });
     },
     R"({"as": "set"})"},
};

class EventEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(EventEncoding, WritesParamsByItsKind) {
    const EncodingCase& c = GetParam();
    const ZQJSBridgeEventPtr e = c.make();
    e->timestamp = kSentAt;
    e->encodeParams();
    EXPECT_EQ(e->params, json(c.params)) << text(e->params).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EventEncoding, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// What the client writes, the page's side reads back into the same fields.
TEST(EventEncoding, MoveCameraRoundTrip) {
    auto sent = event<ZQJSMoveCameraEvent>([](ZQJSMoveCameraEvent& e) {
        e.setMoveAction(1);
        e.x = 3.25;
        e.oheight = 99;
        e.uid = 12;
        e.role = 2;
    });
    sent->timestamp = kSentAt;
    sent->encodeParams();
    const auto received =
        std::static_pointer_cast<ZQJSMoveCameraEvent>(decoded("ZQJSMoveCameraEvent", sent->params));
    EXPECT_EQ(received->moveAction(), 1);
    // The time stamp is among the fields, so it has to come back through the params too.
    EXPECT_EQ(fields(*received), fields(*sent));
}

TEST(EventAnswer, ReplyCarriesTheAnswerAsJsonTextOnce) {
    struct AnswerCase {
        const char* answer;
        const char* envelope;
    };
    for (const AnswerCase& c :
         {AnswerCase{R"({"version": "1.2"})", R"({"code": 0, "data": "{\"version\":\"1.2\"}"})"},
          AnswerCase{R"([{"name": "Cam"}, "x"])", R"({"code": 0, "data": "[{\"name\":\"Cam\"},\"x\"]"})"},
          AnswerCase{R"([])", R"({"code": 0, "data": "[]"})"}}) {
        ZQJSCameraEvent event;
        // A list, not a single value, so that a second call would show.
        QList<QJsonValue> replies;
        event.handler = [&](const QJsonValue& reply) { replies.append(reply); };
        // The answer becomes compact JSON text and goes into data as a string, so {"version":
        // "1.2"} loses its space and gains escaped quotes in the envelope.
        ZQJSEventAnswer::answer(event, json(c.answer));
        ASSERT_EQ(replies.size(), 1) << c.answer;
        EXPECT_EQ(replies[0], json(c.envelope)) << text(replies[0]).toStdString();
    }
    // A page that passed no reply function: nothing to call, nothing breaks.
    ZQJSEventAnswer::answer(ZQJSCameraEvent(), json("{}"));
}

} // namespace
