// The replay page's events: where to continue, whose pictures to show, and
// the master player's time written for the page.
#include "EventTestSupport.h"
#include "web/events/replay/ZQJSPlayContinuousEvent.h"
#include "web/events/replay/ZQJSRenderVideoEvent.h"
#include "web/events/replay/ZQJSReplayTimeStartEvent.h"
#include "web/events/replay/ZQJSTimeReplayPauseEvent.h"
#include "web/events/replay/ZQRJSEnterRoomEvent.h"
#include "web/events/replay/ZQRJSTimeJumpEvent.h"

using namespace EventTest;

namespace {

TEST(ReplayEvents, PageEventsDecode) {
    struct Case {
        const char* className;
        const char* params;
        const char* fields;
    };
    // A time sent as text is converted, but a bare array gives 0. In the data list each element is
    // judged alone: "12" becomes 12, "x" and the object are dropped, and the uid beyond 32 bits
    // stays whole.
    const Case cases[] = {
        {"ZQJSPlayContinuousEvent", R"({"time": 61999})", R"({"time": 61999})"},
        {"ZQJSPlayContinuousEvent", R"({"time": "1500"})", R"({"time": 1500})"},
        {"ZQJSPlayContinuousEvent", R"([61999])", R"({"time": 0})"},
        {"ZQJSRenderVideoEvent", R"({"data": ["12", 13, "x", {"uid": 14}, 4294967296123]})",
         R"({"data": [12, 13, 4294967296123]})"},
        {"ZQJSRenderVideoEvent", R"({"data": "12"})", R"({"data": []})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const ZQJSBridgeEventPtr event = decoded(c.className, json(c.params));
        ASSERT_TRUE(event);
        expectMatches(fields(*event), json(c.fields));
    }
    const auto play = std::static_pointer_cast<ZQJSPlayContinuousEvent>(
        decoded("ZQJSPlayContinuousEvent", json(R"({"time": 61999})")));
    // Whole seconds are cut off, not rounded: 61999 gives 61, not 62.
    EXPECT_EQ(play->seconds(), 61);
}

TEST(ReplayEvents, TimesWrittenForThePage) {
    ZQJSReplayTimeStartEvent start;
    // Needs more than 32 bits, so a narrower type on the way to the page would change it.
    start.time = 4294967296123;
    start.timestamp = 7;
    start.encodeParams();
    EXPECT_EQ(start.params, json(R"({"time": 4294967296123, "timestamp": 7})"));
    ZQJSTimeReplayPauseEvent pause;
    pause.timestamp = 8;
    pause.encodeParams();
    // A time that was never set is still written, as 0, and not left out.
    EXPECT_EQ(pause.params, json(R"({"time": 0, "timestamp": 8})"));
    EXPECT_EQ(ZQJSReplayTimeStartEvent::eventKey(), "timeReplayStart");
    EXPECT_EQ(ZQJSTimeReplayPauseEvent::eventKey(), "timeReplayPause");
}

// The replay's "enterRoom": the recorded participants with their streams, and
// what the page may send instead of a room.
TEST(ReplayEvents, RecordedRoomDecodes) {
    struct Case {
        const char* params;
        const char* fields;
    };
    // A participant without a uid is kept with uid 0, and a missing url stays null. If users is
    // not a list, or the params are no object, the list itself is null rather than empty. The text
    // "4294967301" shows that a uid given as text may also exceed 32 bits.
    const Case cases[] = {
        {R"({"channel": "c-1", "uid": "42", "role": 2, "x": 1.5, "videoLine": {"sdkType": "AGORA"},
             "users": [{"uid": 7, "role": 1, "username": "Tom", "seatNo": 0, "x": 10, "y": 20,
                        "width": 160, "height": 120, "url": "http://h/t.mp4"},
                       {"uid": "4294967301", "role": 2, "audio": "http://h/a.m4a"},
                       {"role": 2, "url": "http://h/s.mp4"}]})",
         R"({"channel": "c-1", "uid": 42, "role": 2, "x": 1.5, "videoLine": {"sdkType": "AGORA"},
             "users": [{"uid": 7, "role": 1, "username": "Tom", "x": 10, "y": 20, "width": 160,
                        "height": 120, "url": "http://h/t.mp4"},
                       {"uid": 4294967301, "role": 2, "audio": "http://h/a.m4a", "url": null},
                       {"uid": 0, "url": "http://h/s.mp4"}]})"},
        // Elements that are no participants are left out.
        {R"({"users": [12, "x", null, {"uid": 3, "url": "u"}]})", R"({"users": [{"uid": 3, "url": "u"}]})"},
        {R"({"users": "nobody"})", R"({"users": null})"},
        {R"([{"users": []}])", R"({"users": null, "channel": null})"},
        {R"("enterRoom")", R"({"users": null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const ZQJSBridgeEventPtr event = decoded("ZQRJSEnterRoomEvent", json(c.params));
        ASSERT_TRUE(event);
        // Compares just the members the case names; seatNo, for example, is sent but not checked.
        expectMatches(fields(*event), json(c.fields));
    }
}

TEST(ReplayEvents, JumpWrittenForThePage) {
    ZQRJSTimeJumpEvent jump;
    jump.duration = 20000;
    jump.timestamp = 9;
    jump.encodeParams();
    // Only duration was set, yet time goes along as 0, so the page gets both keys.
    EXPECT_EQ(jump.params, json(R"({"time": 0, "duration": 20000, "timestamp": 9})"));
    EXPECT_EQ(ZQRJSTimeJumpEvent::eventKey(), "timeReplayJump");
    EXPECT_EQ(ZQRJSEnterRoomEvent::eventKey(), "enterRoom");
}

} // namespace
