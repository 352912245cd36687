/*
 * Drives one status through several actions and checks that mute follows each: "close" in any case
 * mutes, while "closed", "open" and empty text unmute.
 */
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, DeviceStatusMuteFollowsCloseIgnoringCase) {
    ZQJSBridgeDeviceStatus status;
    for (const Step& step : {Step{"close", 1}, Step{"open", 0}, Step{"CLOSE", 1}, Step{"closed", 0},
                             Step{"Close", 1}, Step{"", 0}}) {
        status.setAction(QString::fromLatin1(step.text));
        EXPECT_EQ(status.mute, bool(step.expected)) << step.text;
    }
}

} // namespace
