/*
 * Gives the line check tests made-up hosts, a scripted pinger and an empty data folder, so that no
 * real host is asked. A test scripts the answers that matter, builds a tool with check() and waits
 * for the finished count to rise in its Result.
 */
#pragma once

#include "ProbeFakes.h"
#include "network/diagnostics/ZQDNSTool.h"
#include "network/diagnostics/ZQWatchDog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Teachers have four front hosts and students three, so a check covers 10 or 9 hosts in all.
inline ZQDNSHosts testHosts() {
    ZQDNSHosts hosts;
    hosts.reference = "ref.test";
    hosts.backEnd = {"api.test", "qos.test"};
    hosts.teacherFront = {"cw2.test", "static.test", "www.test", "fe.test"};
    hosts.studentFront = {"cw.test", "www.test", "fe.test"};
    hosts.line1 = "line1.test";
    hosts.line2 = "line2.test";
    hosts.line4 = "line4.test";
    return hosts;
}

// A line check over the test hosts, with the testers' data file in a folder of its own.
class DiagnosticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        pinger->setFallback({20, 5});
    }
    ZQWatchDog watchDog() const { return ZQWatchDog(folder.path()); }

    // The -1 values tell "not reported yet" from a real advice or line number.
    struct Result {
        qint64 advice = -1;
        qint64 bestLine = -1;
        int finished = 0;
        QList<QPair<qint64, qint64>> progress;
    };

    // The callbacks write into result by reference, so it must outlive the returned tool. The
    // pinger is taken at this moment: script or replace it before the call.
    std::unique_ptr<ZQDNSTool> check(bool teacher, qint64 line, Result& result) {
        return std::make_unique<ZQDNSTool>(
            teacher, line,
            [&result](qint64 count, qint64 current) { result.progress << qMakePair(count, current); },
            [&result](qint64 advice, qint64 bestLine) {
                result.advice = advice;
                result.bestLine = bestLine;
                ++result.finished;
            },
            ZQDNSTool::Environment{testHosts(), pinger, watchDog()});
    }

    QTemporaryDir folder;
    std::shared_ptr<ScriptedPinger> pinger = std::make_shared<ScriptedPinger>();
};
