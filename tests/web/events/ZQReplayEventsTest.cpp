// The replay page's events: where to continue, whose pictures to show, and
// the master player's time written for the page.
#include "EventTestSupport.h"
#include "web/events/replay/ZQJSPlayContinuousEvent.h"
#include "web/events/replay/ZQJSRenderVideoEvent.h"
#include "web/events/replay/ZQJSReplayTimeStartEvent.h"
#include "web/events/replay/ZQJSTimeReplayPauseEvent.h"

using namespace EventTest;

namespace {

TEST(ReplayEvents, PageEventsDecode) {
    struct Case {
        const char* className;
        const char* params;
        const char* fields;
    };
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
    EXPECT_EQ(play->seconds(), 61);
}

TEST(ReplayEvents, TimesWrittenForThePage) {
    ZQJSReplayTimeStartEvent start;
    start.time = 4294967296123;
    start.timestamp = 7;
    start.encodeParams();
    EXPECT_EQ(start.params, json(R"({"time": 4294967296123, "timestamp": 7})"));
    ZQJSTimeReplayPauseEvent pause;
    pause.timestamp = 8;
    pause.encodeParams();
    EXPECT_EQ(pause.params, json(R"({"time": 0, "timestamp": 8})"));
    EXPECT_EQ(ZQJSReplayTimeStartEvent::eventKey(), "timeReplayStart");
    EXPECT_EQ(ZQJSTimeReplayPauseEvent::eventKey(), "timeReplayPause");
}

} // namespace
