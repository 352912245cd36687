// The cache's two platform requests and the polling tasks that send them,
// against the local platform, with timers the test moves.
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQWebConfigPollingTask.h"
#include "cache/config/ZQWebDataPollingTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const QString kConfigPath = "/vorn/api/v1/course/nativeCacheResConfig";
const QString kListPath = "/vorn/api/v1/course/nativeCacheRes";

// Keeps the answers in the order they arrive, together with the name each task gives itself, so
// that a test can wait for a number of answers and then look into them.
class RecordingDelegate : public QObject, public ZQWebPollingTaskDelegate {
public:
    struct Answer {
        QString task;
        QJsonValue result;
        std::optional<ZQRequestError> error;
    };
    void webTaskof(const QString& task, const QVariant& result,
                   const std::optional<ZQRequestError>& error) override {
        // The result travels as a QVariant holding a JSON value and is unwrapped here, so tests
        // can go on with toArray() or isObject().
        answers.append({task, result.value<QJsonValue>(), error});
    }
    QList<Answer> answers;
};

// SetUp builds the parts in the order they depend on each other: the platform has to run before it
// can name its settings, and the settings have to be in force before the environment is made.
// Destruction runs the other way round, environment first and platform last.
class PollingTasks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env = std::make_unique<ZQTestEnvironment>();
        env->login(4242, ZQUserManager::Student);
    }
    void answer(const QString& path, const QByteArray& body) {
        // The body is captured by value because the handler runs later, when a request arrives and
        // the caller's bytes may be gone.
        platform.route("GET", path, [body](const PlatformRequest&) { return PlatformResponse::json(body); });
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    ManualTimerSource timers;
    RecordingDelegate delegate;
};

TEST_F(PollingTasks, PollEveryIntervalTenSecondsWithoutOne) {
    answer(kListPath,
           R"({"code": 200, "data": [{"type": "zip", "url": "https://cdn.x/a.zip", "group": "g"}]})");
    for (const qint64 interval : {qint64(0), qint64(-3), qint64(300)}) {
        // Zero and negative intervals fall back to 10 s, while 300 is kept.
        const qint64 expected = interval > 0 ? interval : 10;
        platform.clearRequests();
        delegate.answers.clear();
        // Constructing the task already starts its timer, without a call to startPolling. The
        // first request goes out only after a full interval: with 10 s, nothing at 9999 ms and one
        // at 10000 ms.
        ZQWebDataPollingTask task(interval, &delegate, env->sender, env->user, timers);
        EXPECT_EQ(task.intervalSeconds(), expected);
        timers.advance(expected * 1000 - 1);
        EXPECT_TRUE(platform.requestsTo(kListPath).isEmpty());
        timers.advance(1);
        ASSERT_TRUE(TestSupport::waitFor([&] { return delegate.answers.size() == 1; })) << interval;
        const PlatformRequest sent = platform.requestsTo(kListPath).first();
        EXPECT_EQ(sent.query().queryItemValue("userId"), "4242");
        EXPECT_EQ(sent.query().queryItemValue("subject"), "math");
        // After a plain login the query has no classroomId item at all, rather than an empty one.
        EXPECT_FALSE(sent.query().hasQueryItem("classroomId"));
        EXPECT_EQ(delegate.answers.first().task, "ZQWebDataPollingTask");
        EXPECT_EQ(delegate.answers.first().result.toArray().first().toObject().value("type"), "zip");
    }
}

TEST_F(PollingTasks, AnEndedTaskSendsNothingUntilStartedAgainWhichSendsAtOnce) {
    answer(kListPath, R"({"code": 0, "data": []})");
    ZQWebDataPollingTask task(0, &delegate, env->sender, env->user, timers);
    task.endPolling();
    EXPECT_FALSE(task.hasTimer());
    // Six intervals pass, enough to show that the timer is really gone.
    timers.advance(60000);
    EXPECT_TRUE(platform.requestsTo(kListPath).isEmpty());
    // The clock does not move between this call and the first answer, so the request comes from
    // the start itself. The second answer needs the 10 s advanced below.
    task.startPolling();
    ASSERT_TRUE(TestSupport::waitFor([&] { return delegate.answers.size() == 1; }));
    // Code 0 is a valid reply for the list, whereas the configuration request refuses it.
    EXPECT_FALSE(delegate.answers.first().error);
    timers.advance(10000);
    ASSERT_TRUE(TestSupport::waitFor([&] { return delegate.answers.size() == 2; }));
}

TEST_F(PollingTasks, TheConfigurationIsValidOnlyWithCode200) {
    const struct {
        const char* body;
        int errorCode; // 0: a result
    } cases[] = {
        {R"({"code": 200, "data": {"upResTimer": 5}})", 0},
        {R"({"code": "200", "data": {}})", 0},
        {R"({"code": 0, "data": {"upResTimer": 5}})", ZQRequestError::InvalidReply},
        {R"({"data": {}})", ZQRequestError::InvalidReply},
    };
    // One task serves all cases. The timers are never advanced here, so each answer belongs to the
    // startPolling call of its round.
    ZQWebConfigPollingTask task(0, &delegate, env->sender, env->user, timers);
    for (const auto& c : cases) {
        delegate.answers.clear();
        answer(kConfigPath, c.body);
        task.startPolling();
        ASSERT_TRUE(TestSupport::waitFor([&] { return delegate.answers.size() == 1; })) << c.body;
        const auto& got = delegate.answers.first();
        EXPECT_EQ(got.task, "ZQWebConfigPollingTask");
        // 0 stands for "no error" on both sides. The string "200" passes like the number, while
        // another code or a missing one ends as InvalidReply.
        EXPECT_EQ(got.error ? got.error->code : 0, c.errorCode) << c.body;
        if (!c.errorCode) {
            EXPECT_TRUE(got.result.isObject()) << c.body;
        }
    }
    const PlatformRequest sent = platform.requestsTo(kConfigPath).first();
    EXPECT_EQ(sent.query().queryItemValue("clientType"), "mac");
    EXPECT_EQ(sent.query().queryItemValue("subject"), "math");
    EXPECT_EQ(sent.query().queryItemValue("userId"), "4242");
}

} // namespace
