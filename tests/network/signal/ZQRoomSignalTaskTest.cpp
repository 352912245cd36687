// Polling the room's signal node on the local platform: what the task keeps
// and tells between answers, how failures and bad answers count, and that
// polls never overlap.
#include "network/signal/ZQRoomSignalTask.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "ProbeFakes.h"
#include "SignalApi.h"
#include "TestSupport.h"
#include "network/signal/ZQChooseLineRequest.h"
#include "network/signal/ZQRoomSignalModel.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

namespace {

// What the owner reads at one call of its handler.
struct Seen {
    bool valid;
    bool lineChange;
    bool sdkChange;
    bool needReport;
    quint64 errCount;
    qint64 lineType;
    qint64 modifyTime;
    QString nodeUrl;
};

PlatformResponse answer(const QJsonObject& object, int delayMs = 0) {
    PlatformResponse response = PlatformResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
    response.delayMs = delayMs;
    return response;
}

QJsonObject node(const QString& type, qint64 modifyTime, const QString& sdk = "AGORA",
                 const QString& url = "http://127.0.0.1:9/eps") {
    return {
        {"code", 200}, {"nodeType", type}, {"modifyTime", modifyTime}, {"sdkType", sdk}, {"nodeUrl", url}};
}

class SignalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env.loginInClassroom();
    }

    void poll(int intervalMs, const QString& roomId = "room-77",
              ZQTimerSource& timers = ZQTimerSource::system()) {
        task = std::make_unique<ZQRoomSignalTask>(
            roomId,
            [this](ZQRoomSignalTask* t) {
                seen << Seen{t->isValid(),  t->hasLineChange(),   t->hasLiveSdkChange(), t->needReport(),
                             t->errCount(), t->currentLineType(), t->curModifyTime(),    t->nodeUrlString()};
            },
            env.sender, env.qos, intervalMs, nullptr, ZQChooseLineRequest::TimeoutMs, timers);
    }

    QList<QVariantMap> records(const QString& kind) const { return RecordedQos(env.qos).of(kind); }

    LocalPlatform platform;
    SignalApi api{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQTestEnvironment env;
    std::unique_ptr<ZQRoomSignalTask> task;
    QList<Seen> seen;
};

} // namespace

TEST(RoomSignalModel, LineTypeIsTheLeadingNumber) {
    const struct {
        QJsonValue nodeType;
        qint64 lineType;
    } cases[] = {{"3", 3}, {"12abc", 12}, {"abc", 0}, {"", 0}, {7, 7}, {QJsonValue(), 0}};
    for (const auto& c : cases) {
        const auto model =
            ZQBaseObject::initWithInfo<ZQRoomSignalModel>(QJsonObject{{"nodeType", c.nodeType}});
        ASSERT_TRUE(model);
        EXPECT_EQ(model->lineType(), c.lineType)
            << QJsonDocument(QJsonObject{{"v", c.nodeType}}).toJson().data();
    }
}

TEST_F(SignalFixture, FirstPollLeavesAtOnceForTheRoom) {
    QElapsedTimer clock;
    clock.start();
    poll(60000, "77 a/b");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 1; }, 3000));
    EXPECT_LT(clock.elapsed(), 2000);
    const QList<PlatformRequest> requests = platform.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    // The room id stays one path segment.
    EXPECT_EQ(requests[0].url.path(QUrl::FullyEncoded), QString(SignalApi::SignalPath) + "77%20a%2Fb");
    EXPECT_EQ(ZQChooseLineRequest::serviceUrl(), platform.baseUrl() + "/online-classroom/api/v1/signal/node");
    EXPECT_EQ(seen[0].nodeUrl, api.answer().value("nodeUrl").toString());
    EXPECT_EQ(seen[0].lineType, 1);
    EXPECT_EQ(seen[0].modifyTime, 1700000000000);
}

TEST_F(SignalFixture, ChangesCompareTheTwoLatestAnsweredPolls) {
    // Each step: the poll's answer (none: HTTP 500), then what the owner reads.
    const struct {
        QJsonObject answer;
        bool valid, lineChange, sdkChange;
        quint64 errCount;
    } steps[] = {
        {node("2", 100), true, true, false, 0},                // the first answer is a change
        {node("2", 100), true, false, false, 0},               // the same again: none
        {node("2", 200), true, true, false, 0},                // a new assignment time
        {node("3", 200, "TENCENT"), true, true, true, 0},      // another line and engine
        {{}, true, true, true, 1},                             // a failure keeps both comparisons
        {node("3", 200, "TENCENT"), true, false, false, 0},    // back, and the same
        {node("3", 200, "tencent"), true, false, true, 0},     // the name is case-sensitive
        {node("3", 200, "AGORA", ""), false, false, false, 0}, // no node URL: invalid
    };
    api.nextAnswer = [&](int poll) {
        const QJsonObject step = steps[std::min<int>(poll, std::size(steps)) - 1].answer;
        return step.isEmpty() ? PlatformResponse::json("{}", 500) : answer(step);
    };
    poll(20);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= int(std::size(steps)); }, 5000));
    task->stop();
    for (int i = 0; i < int(std::size(steps)); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(seen[i].valid, steps[i].valid);
        EXPECT_EQ(seen[i].lineChange, steps[i].lineChange);
        EXPECT_EQ(seen[i].sdkChange, steps[i].sdkChange);
        EXPECT_EQ(seen[i].errCount, steps[i].errCount);
        EXPECT_FALSE(seen[i].needReport);
    }
    // A switch record for every valid poll that tells a change, the failed one included.
    const QList<QVariantMap> switches = records("network:initForSwitch");
    ASSERT_EQ(switches.size(), 4);
    EXPECT_EQ(switches[0].value("nodeType").toInt(), 2);
    EXPECT_EQ(switches[3].value("nodeType").toInt(), 3);
    EXPECT_EQ(switches[3].value("nodeUrl"), "http://127.0.0.1:9/eps");
    // The answer after the failure says the service is back.
    const QList<QVariantMap> signal = records("network:initForSignal");
    ASSERT_EQ(signal.size(), 1);
    EXPECT_EQ(signal[0].value("isResume"), true);
    EXPECT_EQ(signal[0].value("url"), ZQChooseLineRequest::serviceUrl());
}

TEST_F(SignalFixture, BadAnswersCountAsFailuresAndKeepTheLastAnswer) {
    // After one good answer: answers that are no JSON object, and a refused
    // envelope. Each is skipped: the kept values stay until a good answer.
    const struct {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
    } bad[] = {
        {"HTML page", 200, "text/html", "<html><body>502 Bad Gateway</body></html>"},
        {"truncated JSON", 200, "application/json", R"({"code":200,"nodeUrl":"http://x)"},
        {"a JSON list", 200, "application/json", R"([{"nodeUrl":"http://x/eps"}])"},
        {"refused envelope", 200, "application/json", R"({"code":500,"nodeUrl":"http://x/eps"})"},
        {"binary", 200, "application/octet-stream", QByteArray("\x00\xff\x10", 3)},
    };
    api.nextAnswer = [&](int poll) {
        if (poll == 1 || poll > int(std::size(bad)) + 1)
            return answer(node("4", 500));
        PlatformResponse response;
        response.status = bad[poll - 2].status;
        response.contentType = bad[poll - 2].contentType;
        response.body = bad[poll - 2].body;
        return response;
    };
    poll(20);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= int(std::size(bad)) + 2; }, 5000));
    task->stop();
    for (int i = 1; i <= int(std::size(bad)); ++i) {
        SCOPED_TRACE(bad[i - 1].name);
        EXPECT_EQ(seen[i].errCount, quint64(i));
        EXPECT_TRUE(seen[i].valid);
        EXPECT_EQ(seen[i].nodeUrl, "http://127.0.0.1:9/eps");
        EXPECT_EQ(seen[i].lineType, 4);
        EXPECT_EQ(seen[i].modifyTime, 500);
        // Failures after a first success are never the owner's to report.
        EXPECT_FALSE(seen[i].needReport);
    }
    EXPECT_EQ(seen.last().errCount, 0u);
    // One failure record at the third failure, one resume record at the end.
    const QList<QVariantMap> api = records("network:initForSignal");
    ASSERT_EQ(api.size(), 2);
    EXPECT_EQ(api[0].value("isResume"), false);
    EXPECT_EQ(api[1].value("isResume"), true);
}

TEST_F(SignalFixture, ThirdFailureBeforeAnySuccessIsReportedOnce) {
    api.nodeStatus = 503;
    poll(20);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 5; }, 5000));
    task->stop();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].errCount, quint64(i + 1));
        EXPECT_EQ(seen[i].needReport, i == 2) << i;
        EXPECT_FALSE(seen[i].valid);
    }
    const QList<QVariantMap> failures = records("network:initForSignal");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].value("isResume"), false);
    EXPECT_TRUE(records("network:initForSwitch").isEmpty());
}

TEST_F(SignalFixture, TicksPassWhileAPollIsOut) {
    // The first answer is slow and older than the ones that follow. Were polls
    // sent on every tick, the later answers would come first and the slow one
    // would then read as a change back to the old assignment.
    api.nextAnswer = [](int poll) {
        return poll == 1 ? answer(node("1", 100), 400) : answer(node("1", 200));
    };
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&platform, &LocalPlatform::requestReceived, [&] { arrivals << clock.elapsed(); });
    poll(30);
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 4; }, 5000));
    task->stop();
    // Nothing went out while the first poll was out.
    ASSERT_GE(arrivals.size(), 2);
    EXPECT_GE(arrivals[1] - arrivals[0], 350);
    EXPECT_EQ(seen[0].modifyTime, 100);
    for (int i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].modifyTime, 200) << i;
        EXPECT_EQ(seen[i].lineChange, i == 1) << i;
    }
    EXPECT_EQ(records("network:initForSwitch").size(), 2);
}

TEST_F(SignalFixture, StopEndsPollingAndDropsTheAnswerOut) {
    api.nodeDelayMs = 200;
    ManualTimerSource timers;
    poll(30, "room-77", timers);
    ASSERT_TRUE(waitFor([&] { return api.polls() == 1; }, 3000));
    task->stop();
    // The answer comes and is dropped; ten intervals later nothing has been asked.
    ASSERT_TRUE(waitFor([&] { return !task->pollInFlight(); }, 3000));
    timers.advance(300);
    EXPECT_FALSE(task->pollInFlight());
    EXPECT_EQ(api.polls(), 1);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(task->timerActive());
    EXPECT_FALSE(task->isValid());
    EXPECT_EQ(task->currentLineType(), 0);
}

namespace {

// A signal node that takes every connection and never answers, on Python's
// standard library.
class SilentNode {
public:
    ~SilentNode() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The node's base URL, empty when it did not start.
    QString start() {
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import socket
node = socket.socket()
node.bind(("127.0.0.1", 0))
node.listen(16)
print(node.getsockname()[1], flush=True)
held = []
while True:
    held.append(node.accept()[0])
)")});
        if (!m_process.waitForStarted() || !waitFor([&] { return m_process.canReadLine(); }, 10000))
            return {};
        return QStringLiteral("http://127.0.0.1:%1").arg(m_process.readLine().trimmed().toInt());
    }

private:
    QProcess m_process;
};

} // namespace

// A node that hangs holds each poll for the request's time-out: the failures
// come one time-out apart, plus at most one poll interval, and the third is
// the owner's to report.
TEST_F(SignalFixture, ASilentNodeFailsOnceATimeOut) {
    SilentNode node;
    const QString base = node.start();
    ASSERT_FALSE(base.isEmpty());
    TestSupport::ScopedSettings silent({{QStringLiteral("hosts/classroom"), base}});
    constexpr int intervalMs = 100;
    constexpr int timeoutMs = 600;
    QList<qint64> failures;
    QElapsedTimer clock;
    clock.start();
    task = std::make_unique<ZQRoomSignalTask>(
        "room-77",
        [&](ZQRoomSignalTask* t) {
            failures << clock.elapsed();
            seen << Seen{t->isValid(),  t->hasLineChange(),   t->hasLiveSdkChange(), t->needReport(),
                         t->errCount(), t->currentLineType(), t->curModifyTime(),    t->nodeUrlString()};
        },
        env.sender, env.qos, intervalMs, nullptr, timeoutMs);
    ASSERT_TRUE(waitFor([&] { return failures.size() >= 3; }, 10000));
    task->stop();
    EXPECT_GE(failures[0], timeoutMs - 50);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(failures[i] - failures[i - 1], timeoutMs - 50);
        EXPECT_LE(failures[i] - failures[i - 1], timeoutMs + intervalMs + 400);
    }
    EXPECT_EQ(seen[2].errCount, 3u);
    EXPECT_TRUE(seen[2].needReport);
    EXPECT_FALSE(seen[1].needReport);
    ASSERT_EQ(records("network:initForSignal").size(), 1);

    // With the program's figures a silent node is reported in a little over a minute.
    const double defaultTimeout = ZQChooseLineRequest::requestWithRoomId("room-77")->timeout();
    EXPECT_EQ(defaultTimeout, 20.0);
    EXPECT_LE(3 * defaultTimeout + 2 * ZQRoomSignalTask::IntervalMs / 1000.0, 75.0);
}
