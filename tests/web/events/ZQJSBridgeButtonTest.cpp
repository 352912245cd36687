/*
 * Checks the number a button derives from its action text, reusing one button so that a result
 * kept from an earlier read would show.
 */
#include "web/events/unregistered/models/ZQJSBridgeButton.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, ButtonActionIgnoresCaseOnEveryRead) {
    ZQJSBridgeButton button;
    for (const Step& step :
         {Step{"close", 0}, Step{"QUIT", 1}, Step{"Refresh", 2}, Step{"ok", 3}, Step{"", 3}}) {
        button.action = QString::fromLatin1(step.text);
        EXPECT_EQ(button.buttonAction(), step.expected) << step.text;
    }
}

} // namespace
