/*
 * Puts one benchmark event through several numeric codes and checks the action text each leaves
 * behind; codes 1 and 9 both give "upgrade".
 */
#include "web/events/unregistered/ZQJSBenchmarkEvent.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, BenchmarkCodeSetsItsAction) {
    ZQJSBenchmarkEvent event;
    for (const Step& step :
         {Step{"upgrade", 1}, Step{"upgrade", 9}, Step{"downgrade", 2}, Step{"normal", 0}}) {
        event.setBenchmarkAction(step.expected);
        EXPECT_EQ(event.action, QString::fromLatin1(step.text)) << step.expected;
    }
}

} // namespace
