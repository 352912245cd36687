/*
 * Checks both directions between the event's phase text and its move action: decoding derives the
 * number from the text, and setMoveAction sets the text from the number.
 */
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, MoveActionFromThePageText) {
    for (const Step& step :
         {Step{"start", 0}, Step{"moving", 1}, Step{"end", 2}, Step{"End", 0}, Step{"drop", 0}}) {
        // Each step also sends moveAction 1, yet "end" must give 2 and "drop" 0, so the page's own
        // number has no say.
        QJsonObject params{{"action", step.text}, {"moveAction", 1}};
        const auto event =
            std::static_pointer_cast<ZQJSMoveCameraEvent>(decoded("ZQJSMoveCameraEvent", params));
        EXPECT_EQ(event->moveAction(), step.expected) << step.text;
    }
    const auto noAction = std::static_pointer_cast<ZQJSMoveCameraEvent>(
        decoded("ZQJSMoveCameraEvent", json(R"({"moveAction": 2})")));
    EXPECT_EQ(noAction->moveAction(), 0);
}

TEST(DerivedCode, SetMoveActionSetsThePhaseText) {
    struct CodeStep {
        qint64 code;
        const char* action;
    };
    ZQJSMoveCameraEvent event;
    // The code is kept as given even outside 0 to 2: 7 reads back as 7 with the text "end".
    for (const CodeStep& step : {CodeStep{2, "end"}, CodeStep{7, "end"}, CodeStep{0, "start"},
                                 CodeStep{1, "moving"}, CodeStep{-1, "moving"}}) {
        event.setMoveAction(step.code);
        EXPECT_EQ(event.moveAction(), step.code);
        EXPECT_EQ(event.action, QString::fromLatin1(step.action)) << step.code;
    }
}

} // namespace
