/*
 * Feeds a run of actions to one equipment limit event and checks its two flags after each.
 */
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, EquipmentLimitKeepsFlagsOutsideItsTable) {
    struct LimitStep {
        const char* action;
        bool isLimit;
        bool isFluent;
    };
    ZQJSEquipmentLimitEvent event;
    // The order matters: "CLOSE" in capitals keeps the false and true that "speed" set, whereas
    // "open" clears both.
    for (const LimitStep& step :
         {LimitStep{"close", true, false}, LimitStep{"fast", true, false}, LimitStep{"speed", false, true},
          LimitStep{"CLOSE", false, true}, LimitStep{"open", false, false}}) {
        event.setAction(QString::fromLatin1(step.action));
        EXPECT_EQ(event.isLimit, step.isLimit) << step.action;
        EXPECT_EQ(event.isFluent, step.isFluent) << step.action;
    }
}

} // namespace
