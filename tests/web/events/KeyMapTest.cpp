/*
 * Checks that a property can be filled from a nested member of the page's parameters through a
 * dotted key. The test event maps its properties to keys in jsonKeyForProperty and is registered,
 * so the test can have it decoded by its class name. Each case then compares the decoded fields
 * with the expected ones.
 */
#include "EventTestSupport.h"

#include "web/events/catalogue/ZQJSEventCoding.h"

using namespace EventTest;

// An event whose fields take members of a nested object, two of them the same one.
class TestTeacherEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("testTeacher")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(quint64 teacherId MEMBER teacherId)
    Q_PROPERTY(QString teacherKey MEMBER teacherKey)
    Q_PROPERTY(QString teacherName MEMBER teacherName)
    Q_PROPERTY(QString room MEMBER room)
public:
    quint64 teacherId = 0;
    QString teacherKey;
    QString teacherName;
    QString room;

protected:
    // teacherId and teacherKey share one key, so the number 42 arrives as 42 in the first and as
    // the text "42" in the second. A property without a mapping, such as room, is its own key.
    QString jsonKeyForProperty(const QString& name) const override {
        if (name == u"teacherId" || name == u"teacherKey")
            return QStringLiteral("teacher.id");
        if (name == u"teacherName")
            return QStringLiteral("teacher.profile.name");
        return name;
    }
};
ZQ_REGISTER_JS_EVENT(TestTeacherEvent)

namespace {

TEST(KeyMap, DottedKeysReadNestedMembers) {
    struct KeyCase {
        const char* params;
        const char* fields;
    };
    for (const KeyCase& c : {
             // The later cases break the path: a text in place of profile, or an array in place of
             // teacher, leaves 0 and null texts. The last has no nested object but a member
             // literally called teacher.id, which is read too.
             KeyCase{R"({"teacher": {"id": 42, "profile": {"name": "Ms T"}}, "room": "r"})",
                     R"({"teacherId": 42, "teacherKey": "42", "teacherName": "Ms T", "room": "r"})"},
             KeyCase{R"({"teacher": {"profile": "Ms T"}})",
                     R"({"teacherId": 0, "teacherKey": null, "teacherName": null})"},
             KeyCase{R"({"teacher": [{"id": 1}]})", R"({"teacherId": 0, "teacherKey": null})"},
             KeyCase{R"({"teacher.id": 7})", R"({"teacherId": 7, "teacherKey": "7"})"},
         }) {
        SCOPED_TRACE(c.params);
        expectMatches(fields(*decoded("TestTeacherEvent", json(c.params))), json(c.fields));
    }
}

} // namespace

#include "KeyMapTest.moc"
