// The teacher's pre-class page state: a run for the page's event, its upload
// and QoS record, and the answer the page gets.
#include "PreClassTestSupport.h"
#include "UnloadedBridgeFixture.h"
#include "classroom/states/ZQPageStates.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/preclass/ZQPreClassTestManager.h"
#include "network/qos/ZQQosEvent.h"
#include "web/events/preclass/ZQPreClassTestEvent.h"

#include <QDateTime>
#include <optional>

namespace {

// Runs the teacher's pre-class state against a test platform and follows one request from the
// page's event to its answer. event() makes an event whose handler stores the replies, and
// runPreClassTest() starts a run that ends later, so the tests wait for an answer before they look
// at anything else. By then the result has been uploaded, if the event named a classroom, and
// recorded once with QoS. The answer carries the result plus a creattime from the platform or,
// failing that, from the local clock. A second fixture checks how the state registers its event on
// a bridge.
class PreClassState : public PreClassFixture {
protected:
    // The login is not where a result's account comes from: tests that send uid 1 or 2 get these
    // back as accountId, and one without parameters gets 0.
    void SetUp() override {
        PreClassFixture::SetUp();
        env.login(9001, ZQUserManager::Teacher);
    }

    // An event as the page sends it, whose answers the test keeps (in
    // `answers` unless another list is given).
    std::shared_ptr<ZQPreClassTestEvent> event(const QJsonValue& params, QList<QJsonObject>* into = nullptr) {
        auto made = std::make_shared<ZQPreClassTestEvent>();
        made->params = params;
        // Decoding fills the event from params, so it has to come after the assignment and before
        // the event is handed to the state.
        made->decodeParams();
        QList<QJsonObject>* list = into ? into : &answers;
        // The handler holds a bare pointer to the list, so the list must live until the run has
        // answered or can no longer answer.
        made->handler = [list](const QJsonValue& reply) { *list << reply.toObject(); };
        return made;
    }
    // An answer's data, read back from its JSON text.
    static QJsonObject dataOf(const QJsonObject& answer) {
        return QJsonDocument::fromJson(answer.value("data").toString().toUtf8()).object();
    }
    // first() needs a list that is not empty, so wait for an answer before calling this.
    QJsonObject answerData() const { return dataOf(answers.first()); }

    // Has to stand before states, whose initializer uses it, because members are initialized in
    // the order of their declaration.
    ZQPreClassTestContext test = context();
    ZQStateContext states{env.qos, env.notifications, test};
    QList<QJsonObject> answers;
};

TEST_F(PreClassState, UploadsTheRunRecordsItAndAnswersWithTheUploadsTime) {
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
    // The 35.7 set here comes out as "35ms" in the upload, so the fraction is cut off and not
    // rounded.
    pinger->set("courseware.test", {35.7, 0});
    // Taken before the run starts, as the lower bound for the record's event_time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    state.runPreClassTest(event(
        QJsonObject{{"uid", 9001}, {"url", "https://courseware.test/lesson.html"}, {"classroomId", "c/7"}}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }, 20000));

    // The upload: the classroom's own escaped segment, the seven tasks' keys
    // and the entries of the page and the client.
    const QList<PlatformRequest> uploads = terminalInfoRequests();
    ASSERT_EQ(uploads.size(), 1);
    // The fully encoded path keeps the escaped slash visible. A decoded one would read c/7, which
    // looks like two segments.
    EXPECT_EQ(uploads.first().url.path(QUrl::FullyEncoded),
              "/link/forward/classroom/api/v1/classroom/c%2F7/terminal/info");
    const QJsonObject body = terminalInfoBodies().first();
    QStringList keys = body.keys();
    keys.sort();
    // The whole key list is compared, so an added key fails the test just as a missing one does.
    EXPECT_EQ(keys, (QStringList{"accountId",
                                 "cameraList",
                                 "city",
                                 "classroomId",
                                 "clientType",
                                 "country",
                                 "cpuMode",
                                 "cpuUsage",
                                 "diskFree",
                                 "diskSize",
                                 "dns",
                                 "ip",
                                 "location",
                                 "memoryUsage",
                                 "microphoneList",
                                 "physicalMemory",
                                 "pingThirdParty",
                                 "pptCheck",
                                 "pptDelay",
                                 "speed",
                                 "systemVersion",
                                 "tandeoAppVersion",
                                 "timezone",
                                 "vpnConnected"}));
    EXPECT_EQ(body.value("pptCheck"), "true");
    EXPECT_EQ(body.value("pptDelay"), "35ms");
    EXPECT_EQ(body.value("speed"), "1.00Mbps");
    EXPECT_EQ(body.value("memoryUsage"), "30%");
    EXPECT_EQ(body.value("accountId"), QJsonValue(9001));
    // Inside the body the classroom keeps its plain slash; the escaping belongs to the path alone.
    EXPECT_EQ(body.value("classroomId"), "c/7");
    EXPECT_EQ(body.value("clientType"), "Mac");
    EXPECT_EQ(body.value("tandeoAppVersion"), ZQDeviceInfo::appVersionString());

    // The page gets the uploaded result and the platform's time of it.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().value("code"), 0);
    QJsonObject data = answerData();
    // take() also removes the entry, so what is left can be compared with the uploaded body as a
    // whole: the answer is that body plus this one field.
    EXPECT_EQ(data.take("creattime"), QJsonValue(1700000000123.0));
    EXPECT_EQ(data, body);

    // One pre-class record of exactly its fields.
    const QList<ZQQosEventPtr> records = env.qos.events();
    ASSERT_EQ(records.size(), 1);
    ASSERT_TRUE(records.first());
    QJsonObject fields = records.first()->params;
    // The id and the time differ from run to run, so both are taken out and checked by themselves
    // before the rest is compared in one go.
    EXPECT_FALSE(fields.take("event_id").toString().isEmpty());
    const qint64 eventTime = qint64(fields.take("event_time").toDouble());
    EXPECT_GE(eventTime, before);
    EXPECT_LE(eventTime, QDateTime::currentMSecsSinceEpoch());
    // The test does not fix the processor load or the free disk space, so the expected numbers are
    // worked out from the upload. chopped(1) drops the unit: "56.70%" would become 0.567 and
    // "120G" would become 120. The memory usage stays a text with its percent sign.
    EXPECT_EQ(fields,
              (QJsonObject{{"event", "APPLICATION"},
                           {"sub_event", "PRE_CLASS_TEST"},
                           {"event_type", "APPLICATION"},
                           {"speed", 1.0},
                           {"cpuUsage", body.value("cpuUsage").toString().chopped(1).toDouble() / 100},
                           {"memoryUsage", "30%"},
                           {"diskFree", body.value("diskFree").toString().chopped(1).toLongLong()},
                           {"client_type", "Mac"},
                           {"user_id", 9001}}));
}

TEST_F(PreClassState, QoSFieldsReadTheLeadingNumbers) {
    // Units are dropped, the processor load turns from percent into a fraction, accountId becomes
    // user_id, and the second argument is passed through as event_time.
    const QJsonObject fields = ZQClassPreTestState::qosFields(
        {{"speed", "12.34Mbps"}, {"cpuUsage", "56.70%"}, {"diskFree", "120G"}, {"accountId", 5}}, 1234);
    EXPECT_DOUBLE_EQ(fields.value("speed").toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(fields.value("cpuUsage").toDouble(), 0.567);
    EXPECT_EQ(fields.value("diskFree"), 120);
    EXPECT_EQ(fields.value("user_id"), 5);
    EXPECT_EQ(fields.value("event_time"), 1234);
    // A text without a number, like the empty load, and a missing key, like diskFree here, both
    // give 0.
    const QJsonObject empty = ZQClassPreTestState::qosFields({{"speed", "0.0Mbps"}, {"cpuUsage", ""}}, 0);
    EXPECT_EQ(empty.value("speed"), 0.0);
    EXPECT_EQ(empty.value("cpuUsage"), 0.0);
    EXPECT_EQ(empty.value("diskFree"), 0);
}

TEST_F(PreClassState, AnEventWithoutParametersStillRunsAndIsAnsweredWithTheLocalTime) {
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
    // A text where an object belongs: the event has nothing to decode, but the page still waits
    // for its answer.
    state.runPreClassTest(event(QJsonValue("not a map")));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }, 20000));
    // No classroom to file the result under: nothing is sent.
    EXPECT_TRUE(terminalInfoRequests().isEmpty());
    QJsonObject data = answerData();
    const double creattime = data.take("creattime").toDouble();
    // The local time is counted in seconds, hence the division. The 30 seconds leave room for the
    // time between the answer and this check.
    EXPECT_NEAR(creattime, QDateTime::currentMSecsSinceEpoch() / 1000.0, 30);
    // Both fall back to the number 0; the logged-in user 9001 is not put in as the account.
    EXPECT_EQ(data.value("accountId"), 0);
    EXPECT_EQ(data.value("classroomId"), 0);
    // The event named no page to check, so the check counts as failed with no delay.
    EXPECT_EQ(data.value("pptCheck"), "false");
    EXPECT_EQ(data.value("pptDelay"), "0ms");
    // The QoS record does not depend on the upload and is made without a classroom too.
    EXPECT_EQ(env.qos.events().size(), 1);
}

TEST_F(PreClassState, ARefusingAnswerStillGivesThePlatformsTime) {
    // A code other than 0 together with a timestamp of its own, so the test can tell whose time
    // reaches the page.
    api.terminalInfoAnswer = QJsonObject{{"code", 500}, {"timestamp", 1600000000000.0}};
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
    state.runPreClassTest(event(QJsonObject{{"uid", 1}, {"classroomId", "77"}}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }, 20000));
    EXPECT_EQ(answerData().value("creattime"), QJsonValue(1600000000000.0));
}

TEST_F(PreClassState, AFailedUploadIsAnsweredWithTheLocalTime) {
    // The platform refuses the client's token: the upload fails.
    api.requiredToken = "another-token";
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
    state.runPreClassTest(event(QJsonObject{{"uid", 1}, {"classroomId", "77"}}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }, 20000));
    // The request did reach the platform, so this covers a refused upload and not one that was
    // never sent.
    EXPECT_EQ(terminalInfoRequests().size(), 1);
    const double creattime = answerData().value("creattime").toDouble();
    // This is the time the platform gives when it accepts an upload, so it must not turn up here.
    EXPECT_NE(creattime, 1700000000123.0);
    EXPECT_NEAR(creattime, QDateTime::currentMSecsSinceEpoch() / 1000.0, 30);
}

// A second request while the first still runs: each run answers its own
// request, once, with its own classroom.
TEST_F(PreClassState, TwoRequestsInQuickSuccessionAreAnsweredOnceEach) {
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
    // A list for each event, so an answer that went to the wrong event would show up in the wrong
    // list.
    QList<QJsonObject> first;
    QList<QJsonObject> second;
    state.runPreClassTest(event(QJsonObject{{"uid", 1}, {"classroomId", "71"}}, &first));
    // Starts without waiting for the first run, so the state has two runs going at once.
    state.runPreClassTest(event(QJsonObject{{"uid", 2}, {"classroomId", "72"}}, &second));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !first.isEmpty() && !second.isEmpty(); }, 30000));
    // Both runs have uploaded and handed on all they had.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    // A surplus answer would come late. Letting the exchanges close and the queued calls run gives
    // it the chance to arrive before the lists are counted.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(dataOf(first.first()).value("classroomId"), "71");
    EXPECT_EQ(dataOf(first.first()).value("accountId"), 1);
    EXPECT_EQ(dataOf(second.first()).value("classroomId"), "72");
    EXPECT_EQ(dataOf(second.first()).value("accountId"), 2);
    QStringList classrooms;
    for (const QJsonObject& body : terminalInfoBodies())
        classrooms << body.value("classroomId").toString();
    // Which run uploads first is not fixed, so the order is taken out before the comparison.
    classrooms.sort();
    EXPECT_EQ(classrooms, (QStringList{"71", "72"}));
    // One record for each run, even though both belong to the same state.
    EXPECT_EQ(env.qos.events().size(), 2);
}

// The container's trace record of the page is filed under the classroom of
// the page's latest request, when that named one.
TEST_F(PreClassState, TraceRecordsCarryTheLatestRequestsClassroom) {
    struct Case {
        const char* name;
        std::optional<QJsonObject> request;
        QVariant classroom; // invalid: no "classroom_id"
    };
    const Case cases[] = {
        {"no request yet", std::nullopt, QVariant()},
        {"a request without classroom", QJsonObject{{"uid", 1}}, QVariant()},
        {"a request with classroom", QJsonObject{{"uid", 1}, {"classroomId", "88"}}, QVariant("88")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait at the end of the round would be satisfied by the previous round's
        // answer.
        answers.clear();
        // The sink lives as long as the fixture and still holds the entries of earlier rounds, so
        // the new ones are counted from here.
        const qsizetype before = env.qos.entries().size();
        ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, nullptr, states);
        if (c.request)
            state.runPreClassTest(event(*c.request));
        // Called right after the run was started. The classroom therefore comes from the request
        // and not from the result, and the run's own record has not been added yet, which leaves a
        // single new entry.
        state.recordQoSEvent("TRACE", {{"page", "preclass"}, {"classroom_id", "old"}});
        const QList<RecordingQosSink::Entry> entries = env.qos.entries().mid(before);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().subEvent, "TRACE");
        EXPECT_EQ(entries.first().params.value("page"), "preclass");
        // The caller's "old" is overwritten by 88 in the last case. Without a request, or with one
        // that names no classroom, it stays as passed in.
        EXPECT_EQ(entries.first().params.value("classroom_id").toVariant(),
                  c.classroom.isValid() ? c.classroom : QVariant("old"));
        // Lets the started run finish before the state is destroyed and the next round begins.
        if (c.request) {
            ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }, 20000));
        }
    }
}

TEST_F(PreClassState, AStateGoneBeforeTheResultUploadsNothing) {
    // Held by pointer so that the test can destroy the state while its run is still going.
    auto state = std::make_unique<ZQClassPreTestState>("https://p.example/teacher/preclass.html", nullptr,
                                                       nullptr, states);
    state->runPreClassTest(event(QJsonObject{{"uid", 1}, {"classroomId", "77"}}));
    // A weak pointer, as a shared one would keep the manager alive and the wait for its end below
    // would never succeed.
    const std::weak_ptr<ZQPreClassTestManager> manager = state->preClassTestManager();
    state.reset();
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager.expired(); }, 20000));
    // Whatever the run's end handed on has run, and nothing asked the platform.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    // Comes after the queued calls, since one of them could still open an exchange that this wait
    // has to see.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    EXPECT_TRUE(terminalInfoRequests().isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}

// The page events the states register on a bridge.
class StateEvents : public UnloadedBridgeFixture {
protected:
    ZQTestEnvironment env;
    // Built from env, so it must be declared after it.
    ZQStateContext states{env.qos, env.notifications, env.preClassTest};
};

TEST_F(StateEvents, ThePreClassPageRegistersItsTestWhileActive) {
    ZQClassPreTestState state("https://p.example/teacher/preclass.html", nullptr, bridge, states);
    // The event is on the bridge from this call until onKillActive(), so a message sent outside
    // that span would not start a run.
    state.onWillSetActive();
    EXPECT_TRUE(bridge->eventNames().contains("preClassTest"));
    pageSends({QJsonObject{{"handlerName", "preClassTest"},
                           {"data", QJsonObject{{"uid", 3}, {"classroomId", "9"}}},
                           {"callbackId", "cb1"}}});
    // The manager's presence shows that the message reached the state and started a run. The
    // shared pointer also keeps the task list usable after the state has been made inactive.
    const std::shared_ptr<ZQPreClassTestManager> manager = state.preClassTestManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->taskArray().size(), 7);
    state.onKillActive();
    // The run is not the subject here: end it.
    for (const auto& task : manager->taskArray())
        task->timeOut();
    // Inactive again, the state has taken its event off the bridge, although the state itself
    // still exists.
    EXPECT_FALSE(bridge->eventNames().contains("preClassTest"));
}

} // namespace
