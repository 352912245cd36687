/*
 * Checks the records themselves, without a manager: when they can be made, where they are sent,
 * whether they are kept after a failure and which fields they carry. The factories read user and
 * classroom from the context and return a null pointer when a requirement is missing, so the
 * context has to be set up before a factory is called. Several tests are tables of cases run by
 * one loop. The last one describes fields as data: lists of Field are added up for a record, and
 * valueAt() and the small checkers compare them with its params.
 */
#include "QosTestSupport.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/qos/ZQQosRequests.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

using Maker = std::function<ZQQosEventPtr()>;

// A case holds a function and not a finished record, so the record is made inside the loop, under
// the trace that names the case.
struct KindCase {
    const char* name;
    Maker make;
    const char* push;
    const char* batch; // "" when the kind has no batch path
    // The answer expected from needCache(), which depends on the sub-event as well as on the kind.
    bool kept;
};

class QosRecordsTest : public QosFixture {};

// The keep rule differs within a kind. Of the ZQSQosEvent cases just REALTIME_SYSTEM_TRACE is not
// kept, while for agora and tencent it is the realtime trace that is kept and the join or error
// record that is not.
TEST_F(QosRecordsTest, KindsGivePathsAndKeepRules) {
    const QJsonObject extra{{"extra", QJsonObject{{"userid", 7}}}};
    const KindCase cases[] = {
        {"classroom", [&] { return ZQSQosEvent::initEventForClassroom(context(), "USER_OPEN_ROOM", extra); },
         "/api/v1/es/qos", "/api/v1/es/qos/bulk", true},
        {"trace", [&] { return ZQSQosEvent::initEventForClassroom(context(), "REALTIME_SYSTEM_TRACE"); },
         "/api/v1/es/qos", "/api/v1/es/qos/bulk", false},
        {"app", [&] { return ZQSQosEvent::initEventForApp(context(), "ROUTE_ACTIVE_SWITCH"); },
         "/api/v1/es/qos", "/api/v1/es/qos/bulk", true},
        {"network", [&] { return ZQNTQosEvent::initForPTFailed(context()); }, "/api/v1/es/network",
         "/api/v1/es/network/bulk", false},
        {"agora trace", [&] { return ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE"); },
         "/api/v1/es/agora", "/api/v1/es/agora/bulk", true},
        {"agora join", [&] { return ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_JOIN"); },
         "/api/v1/es/agora", "/api/v1/es/agora/bulk", false},
        {"tencent trace",
         [&] { return ZQTencentQosEvent::initWithSubEvent(context(), "TENCENT_REALTIME_TRACE"); },
         "/api/v1/es/tencent", "/api/v1/es/tencent/bulk", true},
        {"tencent error", [&] { return ZQTencentQosEvent::initWithSubEvent(context(), "TENCENT_ERROR"); },
         "/api/v1/es/tencent", "/api/v1/es/tencent/bulk", false},
        {"device",
         [&] {
             // The device kind takes its event from the caller; APPLICATION here does not move the
             // record to the paths of the app case.
             return ZQQosDeviceEvent::initWithInfo(context(), {{"event", "APPLICATION"}});
         },
         "/api/v1/es/device", "", false},
        {"resource",
         [&] { return ZQResourceLocalEvent::initEventForWebResLocal(context(), "ZQR_TASK_STATE"); },
         "/api/v1/es", "", false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ZQQosEventPtr event = c.make();
        ASSERT_TRUE(event);
        // Just the path is compared, so the test does not depend on the host in the URL.
        EXPECT_EQ(QUrl(event->pushUrl()).path(), QLatin1String(c.push));
        EXPECT_EQ(QUrl(event->batchPushUrl()).path(), QLatin1String(c.batch));
        EXPECT_EQ(event->needCache(), c.kept);
        // The id is held both in the record and in its params. The two have to agree, or an id
        // seen by the collector could not be matched with the cached record.
        EXPECT_EQ(event->params.value("event_id").toString(), event->eventId);
        EXPECT_EQ(event->eventId.size(), 36);
        EXPECT_EQ(event->eventId, event->eventId.toUpper());
    }
}

// User 0 stands for logged out. Requirements differ by kind: an app record needs a user but no
// classroom, while a network record needs both.
TEST_F(QosRecordsTest, RequirementsDecideWhetherARecordIsMade) {
    struct Case {
        const char* name;
        quint64 user;
        const char* classroom;
        // Called after login() and setClassroomId() in the loop; a record made while the table is
        // being built would see the user and classroom set before this case.
        Maker make;
        bool made;
    };
    const Case cases[] = {
        {"classroom record without classroom", 4242, "",
         [this] { return ZQSQosEvent::initEventForClassroom(context(), "X"); }, false},
        {"app record without classroom", 4242, "",
         [this] { return ZQSQosEvent::initEventForApp(context(), "X"); }, true},
        {"app record logged out", 0, "r", [this] { return ZQSQosEvent::initEventForApp(context(), "X"); },
         false},
        {"network record without classroom", 4242, "",
         [this] { return ZQNTQosEvent::initForPTFailed(context()); }, false},
        {"network record logged out", 0, "r", [this] { return ZQNTQosEvent::initForPTFailed(context()); },
         false},
        {"agora record without sub-event", 4242, "r",
         [this] { return ZQAgoraQosEvent::initWithSubEvent(context(), ""); }, false},
        {"device record logged out", 0, "r",
         [this] {
             // Fields are given here, so it is the missing user that stops the record.
             return ZQQosDeviceEvent::initWithInfo(context(), {{"a", 1}});
         },
         false},
        {"pre-class test logged out", 0, "",
         [this] {
             // No context is passed, and user 0 without a classroom does not stop this record. An
             // empty set of fields does, as the next case shows.
             return ZQSQosEvent::initEventForPreClassTest({{"a", 1}});
         },
         true},
        {"pre-class test without fields", 4242, "r",
         [this] { return ZQSQosEvent::initEventForPreClassTest({}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(c.user, ZQUserManager::Student);
        setClassroomId(QLatin1String(c.classroom));
        // A missing requirement shows as a null pointer and not as a record with gaps, so a result
        // has to be tested before it is used.
        EXPECT_EQ(bool(c.make()), c.made);
    }
}

// The caller's event_id and user_id give way to the ones the factory sets, while extra comes
// through unchanged. If the caller's id won, two records could carry the same one.
TEST_F(QosRecordsTest, CommonFieldsReplaceTheCallersAndCarryTheContext) {
    login(4242, ZQUserManager::Teacher);
    // Four delays in the order qq, baidu, facebook, google. Fractions are cut and not rounded:
    // 12.9 is written as 12, and 40.2 as 40.
    env->qosContext.setPingDelays({12.9, 3, 0, 40.2});
    const ZQQosEventPtr event = ZQSQosEvent::initEventForClassroom(
        context(), "SIGNAL_LOST",
        {{"event_id", "mine"}, {"user_id", 1}, {"extra", QJsonObject{{"userid", 9}}}});
    ASSERT_TRUE(event);
    const QJsonObject p = event->params;
    EXPECT_NE(p.value("event_id").toString(), "mine");
    EXPECT_EQ(p.value("user_id").toInteger(), 4242);
    EXPECT_EQ(p.value("user_type").toString(), "teacher");
    EXPECT_EQ(p.value("classroom_id").toString(), "room-77");
    EXPECT_EQ(p.value("event").toString(), "CLASSROOM");
    EXPECT_EQ(p.value("video_mode").toString(), "LiveBroadcasting");
    EXPECT_EQ(p.value("client_type").toString(), "Mac");
    EXPECT_EQ(p.value("extra").toObject().value("userid").toInt(), 9);
    EXPECT_TRUE(p.value("location").toObject().contains("lat"));
    EXPECT_FALSE(p.contains("country"));
    const QJsonObject ping = p.value("pingThirdParty").toObject();
    EXPECT_EQ(ping.value("qq").toDouble(), 12);
    EXPECT_EQ(ping.value("google").toDouble(), 40);
    // The limit fits milliseconds since 1970; a time in seconds would be about a thousand times
    // too small to pass.
    EXPECT_GT(p.value("event_time").toDouble(), 1.6e12);
}

// The text form has to bring back the kind as well as the id and the params, since the kind
// decides the path a rebuilt record is sent to. Text that is not JSON gives a null pointer.
TEST_F(QosRecordsTest, ModelFormRebuildsTheKind) {
    const ZQQosEventPtr event =
        ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE", {{"x", 1}});
    ASSERT_TRUE(event);
    const ZQQosEventPtr back = ZQQosBaseEvent::fromModelFormText(event->modelFormText());
    ASSERT_TRUE(back);
    // The pointer is of the base type, so the cast is what tells a rebuilt agora record from a
    // general one with the same params.
    EXPECT_TRUE(dynamic_cast<const ZQAgoraQosEvent*>(back.get()));
    EXPECT_EQ(back->eventId, event->eventId);
    EXPECT_EQ(back->params, event->params);
    EXPECT_FALSE(ZQQosBaseEvent::fromModelFormText("not json"));
}

// The request neither sorts nor splits: with one network record ahead of two general ones, all
// three go to the network path. Keeping a batch to one kind is left to the caller.
TEST_F(QosRecordsTest, BatchGoesToTheFirstRecordsKindAndLeavesNothingEmpty) {
    const auto batch = ZQQoSBatchPushRequest::initWithEvents({ZQNTQosEvent::initForPTFailed(context()),
                                                              ZQSQosEvent::initEventForApp(context(), "A"),
                                                              ZQSQosEvent::initEventForApp(context(), "B")});
    ASSERT_TRUE(batch);
    EXPECT_EQ(QUrl(batch->requestUrl()).path(), "/api/v1/es/network/bulk");
    EXPECT_EQ(batch->parameters().toArray().size(), 3);
    // An empty list and a null record both give a null request, so a caller has to test the
    // request before sending it.
    EXPECT_FALSE(ZQQoSBatchPushRequest::initWithEvents({}));
    EXPECT_FALSE(ZQQosPushRequest::initWithEvent(nullptr));
}

} // namespace

namespace {

// One field of a record: where it is ("disk/size" looks inside "disk"), its
// JSON type, and what the machine or the context knows it to be.
struct Field {
    // A slash steps into a nested object, so a key that itself contains a slash cannot be named
    // here.
    QString path;
    // JSON has one number type, so whole numbers such as user_id are listed as Double too.
    QJsonValue::Type type;
    // Left empty where the value cannot be foreseen, as for location/lon; then just the type is
    // checked.
    std::function<bool(const QJsonValue&)> known = {};
};
using Fields = QList<Field>;

// Follows the path one key at a time. toObject() of anything but an object is an empty object, in
// which a key is undefined, so a missing parent needs no check of its own: without "disk", the
// path "disk/size" ends as undefined.
QJsonValue valueAt(const QJsonObject& record, const QString& path) {
    QJsonValue value = record;
    for (const QString& key : path.split('/'))
        value = value.toObject().value(key);
    return value;
}

std::function<bool(const QJsonValue&)> is(const QJsonValue& expected) {
    // The expected value is captured by copy, because the argument is often a temporary that is
    // gone when the check runs.
    return [expected](const QJsonValue& value) { return value == expected; };
}
bool notEmpty(const QJsonValue& value) {
    // toString() gives an empty text for a value that is not a string, so a number fails here just
    // as an empty string does.
    return !value.toString().isEmpty();
}
// A whole number written as text, as the MiB figures are.
std::function<bool(const QJsonValue&)> wholeText(qint64 atLeast) {
    return [atLeast](const QJsonValue& value) {
        bool ok = false;
        // The conversion clears ok for text that is empty or has a fraction. Without ok, "12.5"
        // would pass as 0 wherever 0 is allowed.
        const qint64 number = value.toString().toLongLong(&ok);
        return ok && number >= atLeast;
    };
}

} // namespace

// Every common field of every kind of record carries its key, its JSON type
// and, where the machine or the context knows it, a real value.
TEST_F(QosRecordsTest, CommonFieldsOfEveryKindHaveTheirKeysTypesAndValues) {
    using T = QJsonValue;
    const QString agent = "Mozilla/5.0 (X11; Linux x86_64) QtWebEngine/6.4.2 Tandeo/3.1.0/Mac";
    // The context is filled before the cases are built, because the records are made in their
    // initialisers and have to carry these values.
    env->qosContext.setUserAgent(agent);
    env->qosContext.setScreenSize({1680, 1050});
    env->qosContext.setPingDelays({11.7, 22, 0, 0});
    // Version and processor differ between builds and machines, so the expected texts are asked
    // from ZQDeviceInfo and not written down here.
    const QString version = ZQDeviceInfo::appVersionString();
    const QString cpuModel = ZQDeviceInfo::cpuModel();

    // These lists are building blocks. A case adds up the ones its record must carry, so a field
    // shared by several kinds is described once.
    const Fields user{{"user_id", T::Double, is(4242)}, {"user_type", T::String, is("student")}};
    const Fields classroom{{"classroom_id", T::String, is("room-77")}};
    // What varies between machines is checked by form: device has to be non-empty, and os has to
    // begin with a fixed text.
    const Fields device{{"device", T::String, notEmpty},
                        {"tandeo_app_version", T::String, is(version)},
                        {"client_type", T::String, is("Mac")},
                        {"os", T::String, [](const T& v) { return v.toString().startsWith("Mac OS X "); }},
                        {"event_time", T::Double, [](const T& v) { return v.toDouble() > 1.6e12; }}};
    const Fields process{{"memory_usage", T::Double, [](const T& v) { return v.toDouble() > 1; }},
                         {"device_id", T::String, [](const T& v) { return v.toString().size() == 36; }}};
    const Fields browser{{"user_agent", T::String, is(agent)},
                         {"screen_width", T::Double, is(1680)},
                         {"screen_height", T::Double, is(1050)}};
    const Fields place{{"location/lon", T::Double}, {"location/lat", T::Double}};
    // 11.7 is cut to 11. The two probes set to 0 still have to be there as numbers, so a zero must
    // not leave its key out.
    const Fields probes{{"pingThirdParty/qq", T::Double, is(11)},
                        {"pingThirdParty/baidu", T::Double, is(22)},
                        {"pingThirdParty/facebook", T::Double, is(0)},
                        {"pingThirdParty/google", T::Double, is(0)}};
    // The sizes are whole numbers written as text. Available space may be 0 on a full disk, while
    // memory and disk sizes have to be at least 1.
    const Fields hardware{{"cpu_usage", T::Double, [](const T& v) { return v.toDouble() >= 0; }},
                          {"cpu/type", T::String, is("")},
                          {"cpu/model", T::String, is(cpuModel)},
                          {"memory/type", T::String, is("")},
                          {"memory/size", T::String, wholeText(1)},
                          {"disk/available", T::String, wholeText(0)},
                          {"disk/size", T::String, wholeText(1)}};
    // Written out and not put together from user, classroom and device, because device brings in
    // fields such as the device key, which the signal poll case requires to be absent.
    const Fields network{{"user_id", T::Double, is(4242)},
                         {"user_type", T::String, is("student")},
                         {"client_type", T::String, is("Mac")},
                         {"event_time", T::Double, [](const T& v) { return v.toDouble() > 1.6e12; }},
                         {"classroom_id", T::String, is("room-77")},
                         {"tandeo_app_version", T::String, is(version)}};
    auto pingType = [](const char* type) { return Field{"network/ping_type", T::String, is(type)}; };
    // event and event_type are separate arguments because they can differ: the web resource case
    // has WEBLOCAL and WEBLOCALCLASSROOM.
    auto family = [](const char* event, const char* type, const char* subEvent) {
        return Fields{{"event", T::String, is(event)},
                      {"event_type", T::String, is(type)},
                      {"sub_event", T::String, is(subEvent)}};
    };
    // Adding joins the lists. Their order does not matter, since the loop looks up an entry by its
    // path.
    const Fields general = user + device + process + browser + place + probes;
    const Fields engine = user + classroom + device;
    // These keys are used to check for absence: the engine and network records below must not
    // carry them.
    const QStringList browserKeys{"user_agent", "screen_width", "screen_height", "memory_usage",
                                  "device_id",  "location",     "pingThirdParty"};

    // What is in fields has to be present and what is in absent has to be missing; a key in
    // neither list goes unchecked. The absent list also catches near names: the device case
    // requires disk/available and disk/size and rules out disk/total and disk/free.
    const struct {
        const char* name;
        ZQQosEventPtr record;
        Fields fields;
        QStringList absent;
    } cases[] = {
        {"classroom",
         ZQSQosEvent::initEventForClassroom(context(), "SIGNAL_LOST"),
         general + classroom + family("CLASSROOM", "CLASSROOM", "SIGNAL_LOST") +
             Fields{{"video_mode", T::String, is("LiveBroadcasting")}},
         {"cpu", "disk"}},
        {"application",
         ZQSQosEvent::initEventForApp(context(), "ROUTE_ACTIVE_SWITCH"),
         general + family("APPLICATION", "APPLICATION", "ROUTE_ACTIVE_SWITCH"),
         {"classroom_id", "video_mode"}},
        {"web resource",
         ZQResourceLocalEvent::initEventForWebResLocal(context(), "ZQR_TASK_STATE"),
         general + family("WEBLOCAL", "WEBLOCALCLASSROOM", "ZQR_TASK_STATE"),
         {"classroom_id"}},
        {"device",
         ZQQosDeviceEvent::initWithInfo(
             context(),
             {{"event", "CLASSROOM"}, {"sub_event", "ENTER_CLASSROOM"}, {"event_type", "CLASSROOM"}}),
         user + device + process + hardware + family("CLASSROOM", "CLASSROOM", "ENTER_CLASSROOM"),
         {"user_agent", "screen_width", "location", "pingThirdParty", "disk/total", "disk/free"}},
        {"agora", ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE"),
         engine + family("AGORA", "AGORA", "AGORA_REALTIME_TRACE") +
             Fields{{"video_mode", T::String, is("LiveBroadcasting")}},
         browserKeys},
        {"tencent", ZQTencentQosEvent::initWithSubEvent(context(), "TENCENT_REALTIME_TRACE"),
         engine + family("TENCENT", "TENCENT", "TENCENT_REALTIME_TRACE") +
             Fields{{"video_mode", T::String, is("LiveBroadcasting")}},
         browserKeys},
        {"live", ZQXLiveQosEvent::initWithSubEvent(context(), "TENCENT_ERROR"),
         engine + family("TENCENT", "TENCENT", "TENCENT_ERROR"), browserKeys + QStringList{"video_mode"}},
        {"signal poll", ZQNTQosEvent::initForSignal(context(), "https://room.example/signal", true),
         network + Fields{pingType("PING_API"),
                          {"network/pingApi/type", T::String, is("API_CLASSROOM_SIGNAL")},
                          {"network/pingApi/url", T::String, is("https://room.example/signal")},
                          {"network/pingApi/sub_event", T::String, is("PING_API_RESUME")}},
         browserKeys + QStringList{"device", "event"}},
        {"endpoint list", ZQNTQosEvent::initForEpList(context(), "https://ep.example/list", false),
         network + Fields{pingType("PING_API"),
                          {"network/pingApi/type", T::String, is("API_EPNODE_LIST")},
                          {"network/pingApi/url", T::String, is("https://ep.example/list")},
                          {"network/pingApi/sub_event", T::String, is("PING_API_FAIL")}},
         browserKeys},
        {"switch", ZQNTQosEvent::initForSwitch(context(), 2, "rtc://node.example"),
         network + Fields{pingType("PING_TEST_SWITCH"),
                          {"network/pingEpSwitch/node_url", T::String, is("rtc://node.example")},
                          {"network/pingEpSwitch/node_type", T::Double, is(2)}},
         browserKeys},
        {"ping test",
         ZQNTQosEvent::initForPingTest(context(), QJsonArray{QJsonObject{{"ep", "1.2.3.4"}, {"range", 12}}}),
         network + Fields{pingType("PING_TEST"), {"network/pingEpTest", T::Array}}, browserKeys},
        {"ping test failed", ZQNTQosEvent::initForPTFailed(context()),
         network + Fields{pingType("PING_TEST_FAIL")}, browserKeys},
        {"reselect", ZQNTQosEvent::initForReStartChooseEpWithType(context(), "PING_PC_RESELECT"),
         network + Fields{pingType("PING_PC_RESELECT")}, browserKeys},
        {"ping test success", ZQNTQosEvent::initForPTSuccessed(context(), "1.2.3.4", 12.8),
         network + Fields{pingType("PING_TEST_SUCCESS"),
                          {"network/pingEp/sub_event", T::String, is("PING_EP_SUCCESS")},
                          {"network/pingEp/range", T::Double, is(12)},
                          {"network/pingEp/ep", T::String, is("1.2.3.4")}},
         browserKeys},
        {"ping", ZQNTQosEvent::initForPingNormal(context(), false, "5.6.7.8", 0),
         network + Fields{pingType("PING_NORMAL"),
                          {"network/pingEp/sub_event", T::String, is("PING_EP_FAIL")},
                          {"network/pingEp/range", T::Double, is(0)},
                          {"network/pingEp/ep", T::String, is("5.6.7.8")}},
         browserKeys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the test at a record that was not made, before params is read through a null
        // pointer.
        ASSERT_TRUE(c.record);
        const QJsonObject record = c.record->params;
        EXPECT_EQ(record.value("event_id").toString(), c.record->eventId);
        for (const Field& field : c.fields) {
            const QJsonValue value = valueAt(record, field.path);
            // A wrong type is reported without ending the test, so one run can list several wrong
            // fields with their paths.
            EXPECT_EQ(value.type(), field.type) << field.path.toStdString();
            // Calling an empty std::function throws, so a field without a check is passed over
            // here.
            if (field.known) {
                EXPECT_TRUE(field.known(value))
                    << field.path.toStdString() << " = "
                    << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
            }
        }
        // Undefined means that the key is not there at all; a key present with a JSON null would
        // fail this check.
        for (const QString& path : c.absent)
            EXPECT_TRUE(valueAt(record, path).isUndefined()) << path.toStdString();
    }
}
