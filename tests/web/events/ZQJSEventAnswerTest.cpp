/*
 * Checks that an answer given to an event reaches its reply handler once, as an envelope with code
 * 0 whose data member is the answer written as compact JSON text, not as nested JSON.
 */
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "EventTestSupport.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"

using namespace EventTest;

namespace {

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
        QList<QJsonValue> replies;
        // Collects replies instead of keeping the last one, so a second reply would fail the size
        // check below.
        event.handler = [&](const QJsonValue& reply) { replies.append(reply); };
        ZQJSEventAnswer::answer(event, json(c.answer));
        ASSERT_EQ(replies.size(), 1) << c.answer;
        EXPECT_EQ(replies[0], json(c.envelope)) << text(replies[0]).toStdString();
    }
    // A page that passed no reply function: nothing to call, nothing breaks.
    ZQJSEventAnswer::answer(ZQJSCameraEvent(), json("{}"));
}

} // namespace
