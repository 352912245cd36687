// The re-ping of the chosen endpoint.
#include "network/endpoints/ZQEpSinglePingTask.h"
#include "ManualTimerSource.h"
#include "ProbeFakes.h"
#include "TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::waitFor;

TEST(EpSinglePing, PingsAtOnceThenEveryInterval) {
    ManualTimerSource timers;
    // The pinger shares the manual source with the task, so answers and intervals move on one
    // clock and the counts below are exact.
    auto pinger = std::make_shared<ScriptedPinger>(&timers);
    pinger->set("ep", {18, 5});
    int handled = 0;
    const int intervalMs = 300;
    ZQTestEnvironment env;
    const qint64 start = pinger->now();
    ZQEpSinglePingTask task(
        "ep", [&](ZQEpSinglePingTask*) { ++handled; }, pinger, env.qos, nullptr, intervalMs, timers);
    // Pings go out at 0, 300, 600 and 900 ms and answer 5 ms later. Without the extra 5 the fourth
    // would still be out and handled would be 3.
    timers.advance(3 * intervalMs + 5);
    ASSERT_EQ(handled, 4);
    const QList<qint64> times = pinger->runTimes("ep");
    ASSERT_GE(times.size(), 4);
    EXPECT_LT(times[0] - start, intervalMs / 2) << "the first ping goes out at once";
    // 3 * 300 * 95 / 100 = 855 ms, the earliest accepted start of the fourth ping.
    EXPECT_GE(times[3] - start, 3 * intervalMs * 95 / 100);
    EXPECT_LT(times[3] - start, 6 * intervalMs);
    EXPECT_DOUBLE_EQ(task.delay(), 18);
    EXPECT_TRUE(task.isValid());

    task.stop();
    const int runs = pinger->runs();
    timers.advance(3 * intervalMs);
    EXPECT_EQ(pinger->runs(), runs);
    EXPECT_EQ(task.errCount(), 0u);
}

// An answer raises pingCount and clears errCount; a failure does the reverse. A record is made
// when either count reaches three, so the fourth failure in a row adds none. A delay of 2000 or
// more still counts as an answer but leaves the task invalid: 2000 fails, 1999.4 passes.
TEST(EpSinglePing, CountsAndRecordsBySequence) {
    // Each step: the ping's delay (< 0: failed), then the expected counts,
    // validity and record ("ok", "fail" or none).
    const struct {
        double delayMs;
        unsigned pingCount;
        unsigned errCount;
        bool valid;
        const char* record;
    } steps[] = {
        {10, 1, 0, true, ""},    {10, 2, 0, true, ""},       {10, 3, 0, true, "ok"}, {-1, 0, 1, false, ""},
        {-1, 0, 2, false, ""},   {-1, 0, 3, false, "fail"},  {-1, 0, 4, false, ""},  {2500, 1, 0, false, ""},
        {2000, 2, 0, false, ""}, {1999.4, 3, 0, true, "ok"}, {-1, 0, 1, false, ""},
    };
    auto pinger = std::make_shared<ScriptedPinger>();
    int handled = 0;
    pinger->set("ep", {steps[0].delayMs, 0});
    ZQTestEnvironment env;
    env.loginInClassroom();
    QHash<int, QList<QVariantMap>> recordsOfStep; // recorded before the step's handler call
    env.qos.onEvent = [&](const ZQQosEventPtr& event) {
        const auto record = RecordedQos::decode(event);
        // handled rises only in the handler, which runs after the record is made, so it is still
        // the index of the step the record belongs to.
        if (record.first == "network:initForPingNormal")
            recordsOfStep[handled] << record.second;
    };
    // Each ping answers at once; the next step's answer is set long before the next interval.
    ZQEpSinglePingTask task(
        "ep",
        [&](ZQEpSinglePingTask*) {
            ++handled;
            // The last step has no successor, and the bound keeps the index inside the table.
            if (handled < int(std::size(steps)))
                pinger->set("ep", {steps[handled].delayMs, 0});
        },
        pinger, env.qos, nullptr, 120);
    for (int i = 0; i < int(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitFor([&] { return handled >= i + 1; }, 2000));
        // Exact on purpose: had another ping been handled meanwhile, the getters below would
        // describe a later step than i.
        ASSERT_EQ(handled, i + 1);
        EXPECT_EQ(task.pingCount(), steps[i].pingCount);
        EXPECT_EQ(task.errCount(), steps[i].errCount);
        EXPECT_EQ(task.isValid(), steps[i].valid);
        const QList<QVariantMap> records = recordsOfStep.value(i);
        if (QByteArray(steps[i].record).isEmpty()) {
            EXPECT_TRUE(records.isEmpty());
        } else {
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0].value("success").toBool(), QByteArray(steps[i].record) == "ok");
            EXPECT_EQ(records[0].value("ep"), "ep");
            // A success carries the rounded delay, 1999 for 1999.4, and a failure carries 0.
            EXPECT_EQ(records[0].value("range").toInt(),
                      steps[i].record == QByteArray("ok") ? qRound(steps[i].delayMs) : 0);
        }
    }
}
