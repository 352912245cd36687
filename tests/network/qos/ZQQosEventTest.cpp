#include "QosTestSupport.h"
#include "network/qos/ZQQosRequests.h"

#include <QUrl>

namespace {

using Maker = std::function<ZQQosEventPtr()>;

struct KindCase {
    const char* name;
    Maker make;
    const char* push;
    const char* batch; // "" when the kind has no batch path
    bool kept;
};

class QosRecordsTest : public QosFixture {};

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
        EXPECT_EQ(QUrl(event->pushUrl()).path(), QLatin1String(c.push));
        EXPECT_EQ(QUrl(event->batchPushUrl()).path(), QLatin1String(c.batch));
        EXPECT_EQ(event->needCache(), c.kept);
        EXPECT_EQ(event->params.value("event_id").toString(), event->eventId);
        EXPECT_EQ(event->eventId.size(), 36);
        EXPECT_EQ(event->eventId, event->eventId.toUpper());
    }
}

TEST_F(QosRecordsTest, RequirementsDecideWhetherARecordIsMade) {
    struct Case {
        const char* name;
        quint64 user;
        const char* classroom;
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
             return ZQQosDeviceEvent::initWithInfo(context(), {{"a", 1}});
         },
         false},
        {"pre-class test logged out", 0, "",
         [this] {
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
        EXPECT_EQ(bool(c.make()), c.made);
    }
}

TEST_F(QosRecordsTest, CommonFieldsReplaceTheCallersAndCarryTheContext) {
    login(4242, ZQUserManager::Teacher);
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
    EXPECT_GT(p.value("event_time").toDouble(), 1.6e12);
}

TEST_F(QosRecordsTest, ModelFormRebuildsTheKind) {
    const ZQQosEventPtr event =
        ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE", {{"x", 1}});
    ASSERT_TRUE(event);
    const ZQQosEventPtr back = ZQQosBaseEvent::fromModelFormText(event->modelFormText());
    ASSERT_TRUE(back);
    EXPECT_TRUE(dynamic_cast<const ZQAgoraQosEvent*>(back.get()));
    EXPECT_EQ(back->eventId, event->eventId);
    EXPECT_EQ(back->params, event->params);
    EXPECT_FALSE(ZQQosBaseEvent::fromModelFormText("not json"));
}

TEST_F(QosRecordsTest, BatchGoesToTheFirstRecordsKindAndLeavesNothingEmpty) {
    const auto batch = ZQQoSBatchPushRequest::initWithEvents({ZQNTQosEvent::initForPTFailed(context()),
                                                              ZQSQosEvent::initEventForApp(context(), "A"),
                                                              ZQSQosEvent::initEventForApp(context(), "B")});
    ASSERT_TRUE(batch);
    EXPECT_EQ(QUrl(batch->requestUrl()).path(), "/api/v1/es/network/bulk");
    EXPECT_EQ(batch->parameters().toArray().size(), 3);
    EXPECT_FALSE(ZQQoSBatchPushRequest::initWithEvents({}));
    EXPECT_FALSE(ZQQosPushRequest::initWithEvent(nullptr));
}

} // namespace
