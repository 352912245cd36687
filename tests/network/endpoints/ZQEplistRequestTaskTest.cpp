// Fetching the room's endpoint lists: what an answer gives, and how failures
// are counted, reported and spaced.
#include "network/endpoints/ZQEplistRequestTask.h"
#include "ManualTimerSource.h"
#include "ProbeApi.h"
#include "ProbeFakes.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

namespace {

// Requests travel to a local platform in real time, while the pauses between them run on the
// manual source. Tests therefore wait for an answer with waitFor and step over a pause with
// advance.
class EpListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        env.loginInClassroom();
    }

    std::unique_ptr<ZQEplistRequestTask> fetch(int retryDelayMs = ZQEplistRequestTask::RetryDelayMs) {
        return std::make_unique<ZQEplistRequestTask>(
            api.epListUrl(platform),
            [this](ZQEplistRequestTask* t) {
                ++handled;
                // Both flags are copied at the moment of the call, because needReport holds for a
                // single failure and is clear again at the next one.
                states << qMakePair(t->isValid(), t->needReport());
            },
            env.sender, env.qos, nullptr, retryDelayMs, timers);
    }

    // Counts requests as the platform received them, so it can run ahead of handled while an
    // answer is on its way.
    int fetches() const { return platform.requestsTo(ProbeApi::EpListPath).size(); }

    ManualTimerSource timers;
    LocalPlatform platform;
    // Must follow platform, as qos must follow env, since each is built from the member before it.
    ProbeApi api{platform};
    ZQTestEnvironment env;
    RecordedQos qos{env.qos};
    int handled = 0;
    QList<QPair<bool, bool>> states; // (isValid, needReport) at each handler call
};

} // namespace

// Codes 200 and 0 are both taken as answers. A filled CN list makes the task valid; either list
// alone is enough for isFirstSucEd. Empty lists or a missing info are still answers, so they raise
// no error count and start no retry.
TEST_F(EpListFixture, AnswersEndTheFetch) {
    const struct {
        const char* name;
        QJsonObject answer;
        QStringList epList;
        QStringList optionList;
        bool valid;
        bool firstSuccess;
    } cases[] = {
        {"both lists",
         QJsonObject{{"code", 200},
                     {"info", QJsonObject{{"CN", QJsonArray{"1.1.1.1"}}, {"FGN", QJsonArray{"2.2.2.2"}}}}},
         {"1.1.1.1"},
         {"2.2.2.2"},
         true,
         true},
        {"only the option list: fetched, yet invalid",
         QJsonObject{{"code", 0}, {"info", QJsonObject{{"FGN", QJsonArray{"2.2.2.2"}}}}},
         {},
         {"2.2.2.2"},
         false,
         true},
        {"both empty: ends without retry",
         QJsonObject{{"code", 200}, {"info", QJsonObject{}}},
         {},
         {},
         false,
         false},
        {"no info", QJsonObject{{"code", 200}}, {}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform and the counter are shared by all the cases, so both start afresh for each
        // one.
        platform.clearRequests();
        handled = 0;
        api.epListAnswer = c.answer;
        auto task = fetch(50);
        ASSERT_TRUE(waitFor([&] { return handled == 1; }));
        // Four times the 50 ms pause, so a wrongly armed retry would show up as a second request.
        timers.advance(200); // no further request follows an answer
        EXPECT_TRUE(task->isIdle());
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(fetches(), 1);
        EXPECT_EQ(task->epList(), c.epList);
        EXPECT_EQ(task->optionList(), c.optionList);
        EXPECT_EQ(task->isValid(), c.valid);
        EXPECT_EQ(task->isFirstSucEd(), c.firstSuccess);
        EXPECT_EQ(task->errCount(), 0u);
        EXPECT_FALSE(task->needReport());
    }
    EXPECT_TRUE(qos.isEmpty());
}

TEST_F(EpListFixture, FailedFetchWaitsBeforeAskingAgain) {
    api.epListStatus = 500;
    const int retryDelayMs = 250;
    auto task = fetch(retryDelayMs);
    // A request at once, then one per pause.
    for (int answered = 1; answered <= 4; ++answered) {
        // The pause starts with the failed answer, so the handler has to have run before the clock
        // is moved.
        ASSERT_TRUE(waitFor([&] { return handled == answered; }));
        timers.advance(retryDelayMs - 1);
        // Waiting to retry is not idle; a task becomes idle only when nothing more is planned.
        EXPECT_FALSE(task->isIdle()) << "the pause is still running";
        // At 249 of 250 ms the request count equals the answers so far; the next millisecond sends
        // one more.
        EXPECT_EQ(fetches(), answered);
        timers.advance(1);
    }
    ASSERT_TRUE(waitFor([&] { return handled == 5; }));
    EXPECT_GE(fetches(), 3);
    EXPECT_LE(fetches(), 6);
    // A request is counted on arrival and handled on its answer, so one may be under way between
    // the two.
    EXPECT_TRUE(fetches() == handled || fetches() == handled + 1);
    // Reporting the third failure does not reset the count: after five failures it reads 5, and
    // only an answer brings it back to 0.
    EXPECT_EQ(task->errCount(), quint64(handled));

    // The third failure before any success is reported once.
    ASSERT_GE(states.size(), 4);
    EXPECT_EQ(states[0], qMakePair(false, false));
    EXPECT_EQ(states[1], qMakePair(false, false));
    EXPECT_EQ(states[2], qMakePair(false, true));
    EXPECT_EQ(states[3], qMakePair(false, false));
    const QList<QVariantMap> failures = qos.of("network:initForEpList");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].value("isResume"), false);
    EXPECT_EQ(failures[0].value("url"), api.epListUrl(platform));

    // The next answer clears the count and says the list is back.
    api.epListStatus = 200;
    // Ends the pause after the fifth failure, so the sixth request is the first to meet the
    // restored status.
    timers.advance(retryDelayMs);
    ASSERT_TRUE(waitFor([&] { return task->isValid(); }, 3000));
    EXPECT_EQ(task->errCount(), 0u);
    EXPECT_TRUE(task->isFirstSucEd());
    const QList<QVariantMap> records = qos.of("network:initForEpList");
    ASSERT_EQ(records.size(), 2);
    // The outage gives a pair of records, isResume false when it is reported and true when the
    // list is back.
    EXPECT_EQ(records[1].value("isResume"), true);
    const int settled = fetches();
    timers.advance(3 * retryDelayMs);
    EXPECT_TRUE(task->isIdle());
    EXPECT_EQ(fetches(), settled);
}

TEST_F(EpListFixture, DefaultPauseIsAboutSixSeconds) {
    api.epListStatus = 500;
    // No delay is passed, so the class's own RetryDelayMs applies, and the manual clock spares the
    // test the real wait.
    auto task = fetch();
    ASSERT_TRUE(waitFor([&] { return handled == 1; }));
    timers.advance(ZQEplistRequestTask::RetryDelayMs - 1);
    EXPECT_EQ(fetches(), 1);
    timers.advance(1);
    ASSERT_TRUE(waitFor([&] { return fetches() == 2; }));
}

TEST_F(EpListFixture, DroppedTaskStopsAsking) {
    api.epListStatus = 500;
    auto task = fetch(100);
    ASSERT_TRUE(waitFor([&] { return handled == 1; }));
    task.reset();
    const int settled = fetches();
    // Destroying the task during its pause must withdraw the timer, as its callback would
    // otherwise reach a task that no longer exists.
    EXPECT_EQ(timers.pending(), 0);
    timers.advance(400);
    EXPECT_EQ(fetches(), settled);
}
