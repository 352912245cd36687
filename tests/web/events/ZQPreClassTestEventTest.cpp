// The pre-class page's event: its three fields from a map, none from anything else.
#include "web/events/preclass/ZQPreClassTestEvent.h"
#include "EventTestSupport.h"

using namespace EventTest;

namespace {

TEST(PreClassTestEvent, FillsItsFieldsFromAMapOnly) {
    // The text "42" fills the numeric uid and the number 77 fills the text classroomId. A map
    // without known keys ends with the same defaults as a text or null.
    const struct {
        const char* params;
        quint64 uid;
        const char* url;
        const char* classroomId;
    } cases[] = {
        {R"({"uid": 9001, "url": "https://cw.example/1.html", "classroomId": "c7"})", 9001,
         "https://cw.example/1.html", "c7"},
        {R"({"uid": "42", "classroomId": 77})", 42, "", "77"},
        {R"({"other": 1})", 0, "", ""},
        {R"("text")", 0, "", ""},
        {"null", 0, "", ""},
    };
    for (const auto& c : cases) {
        // Adds the params to any failure message, since all cases share one test.
        SCOPED_TRACE(c.params);
        const auto event =
            std::static_pointer_cast<ZQPreClassTestEvent>(decoded("ZQPreClassTestEvent", json(c.params)));
        // A null event ends the whole test, so later cases would not run.
        ASSERT_TRUE(event);
        EXPECT_EQ(event->uid, c.uid);
        EXPECT_EQ(event->url, c.url);
        EXPECT_EQ(event->classroomId, c.classroomId);
    }
}

} // namespace
