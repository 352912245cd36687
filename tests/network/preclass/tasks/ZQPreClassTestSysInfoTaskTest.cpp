// The system task: its figures as the platform reads them, read off the main
// thread, and a reading that hangs.
#include "network/preclass/tasks/ZQPreClassTestSysInfoTask.h"
#include "PreClassTestSupport.h"

#include <QSemaphore>
#include <QThreadPool>

namespace {

using Facts = ZQPreClassTestSysInfoTask::Facts;

// Tests the system task from its raw readings to its result texts. A Facts value holds what was
// read, and the static resultFor and memoryUsage turn it into texts, so these are checked without
// running a task. The later tests pass a reader function, which runs off the main thread while the
// completion comes back on it. If the reader outlasts the time-out, the task gives the same texts
// as for empty Facts. The last test uses the machine's real readings.
const char* kCpuinfo =
    "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  \nflags\t: fpu\n";
// 8 GiB installed, 2 GiB available: 6 GiB used.
const char* kMeminfo =
    "MemTotal:        8388608 kB\nMemFree:          912344 kB\nMemAvailable:    2097152 kB\n";

TEST(SysInfoTask, FiguresAsThePlatformReadsThem) {
    Facts facts;
    // The model name ends in blanks, which must not reach the result.
    facts.cpuinfo = kCpuinfo;
    // 8388608 kB / 1024 / 1024 gives 8G. Usage comes from MemAvailable: (8388608 - 2097152) /
    // 8388608 = 75%. With MemFree it would be 89%.
    facts.meminfo = kMeminfo;
    facts.cpuLoad = 0.1234;
    facts.diskSize = "465G";
    facts.diskFree = "120G";
    // A version with only a major number is filled up to three parts, 12.0.0.
    facts.systemVersion = QVersionNumber(12);
    facts.vpnConnected = "true";
    EXPECT_EQ(ZQPreClassTestSysInfoTask::resultFor(facts),
              (QVariantMap{{"cpuMode", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
                           {"physicalMemory", "8G"},
                           {"cpuUsage", "12.34%"},
                           {"diskSize", "465G"},
                           {"diskFree", "120G"},
                           {"systemVersion", "mac OS 12.0.0"},
                           {"vpnConnected", "true"},
                           {"memoryUsage", "75%"}}));
    // What cannot be read gives the failure texts.
    EXPECT_EQ(ZQPreClassTestSysInfoTask::resultFor(Facts()), (QVariantMap{{"cpuMode", ""},
                                                                          {"physicalMemory", "0G"},
                                                                          {"cpuUsage", "0.00%"},
                                                                          {"diskSize", "0G"},
                                                                          {"diskFree", "0G"},
                                                                          {"systemVersion", "mac OS 0.0.0"},
                                                                          {"vpnConnected", "false"},
                                                                          {"memoryUsage", ""}}));
}

TEST(SysInfoTask, MemoryUsageIsUsedOverUsedPlusFreeCut) {
    // Used is the total less what is available. An available figure of 0 is valid and gives 100%,
    // so it must be kept apart from a missing line, which gives an empty text. An available figure
    // above the total would make used negative, 1000 - 2000, and gives the empty text too.
    const struct {
        const char* meminfo;
        const char* usage;
    } cases[] = {
        {"MemTotal: 8000 kB\nMemAvailable: 2000 kB\n", "75%"},
        {"MemTotal: 3000 kB\nMemAvailable: 1001 kB\n", "66%"}, // 66.63 cut
        {"MemTotal: 4096 kB\nMemAvailable: 4096 kB\n", "0%"},
        {"MemTotal: 4096 kB\nMemAvailable: 0 kB\n", "100%"},
        {"MemTotal: 4096 kB\n", ""},
        {"MemAvailable: 4096 kB\n", ""},
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQPreClassTestSysInfoTask::memoryUsage(c.meminfo), c.usage) << c.meminfo;
}

TEST(SysInfoTask, ReadsOffTheMainThreadAndCompletesOnIt) {
    QThread* readOn = nullptr;
    // Capturing the local variable by reference works here because the test waits for the end of
    // the run before it reads the variable or returns.
    ZQPreClassTestSysInfoTask task(1000, [&] {
        readOn = QThread::currentThread();
        Facts facts;
        facts.meminfo = kMeminfo;
        return facts;
    });
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_NE(readOn, qApp->thread());
    EXPECT_TRUE(run.onMainThread);
    // Shows that the facts came from the reader and not from the failure texts of the time-out.
    EXPECT_FALSE(task.hasTimedOut());
    EXPECT_EQ(task.resultInfoDict().value("physicalMemory"), "8G");
}

TEST(SysInfoTask, AReadingThatHangsEndsAtTheTimeOutWithTheFailureTexts) {
    // Shared with the reader, which is still waiting on it when the task has already timed out.
    auto release = std::make_shared<QSemaphore>();
    ManualTimerSource timers;
    ZQPreClassTestSysInfoTask task(
        150,
        [release] {
            // Holds the reader past the time-out; the limit of 5 s frees the pool thread should
            // the test stop before the release.
            release->tryAcquire(1, 5000);
            Facts facts;
            // The late facts carry a model name, so the empty cpuMode at the end shows that they
            // were not taken over.
            facts.cpuinfo = kCpuinfo;
            return facts;
        },
        nullptr, timers);
    // Takes the task's timers, so that afterMs counts the 150 ms advanced by hand.
    TaskRun run(timers);
    run.start(task);
    timers.advance(150);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(task.hasTimedOut());
    EXPECT_GE(run.afterMs, 140);
    EXPECT_EQ(task.resultInfoDict(), ZQPreClassTestSysInfoTask::resultFor(Facts()));
    // The late reading changes nothing: it has ended and its result has been handed over.
    release->release();
    // The order matters: first the pool finishes the late reading, then the calls it may have
    // queued are run. Checked any sooner, the two expectations below could pass before the late
    // result had its chance to arrive.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(task.resultInfoDict().value("cpuMode"), "");
}

// Runs without a reader of its own, on the real machine, so most values are checked for their form
// only.
TEST(SysInfoTask, TheMachinesOwnFactsAreComplete) {
    ZQPreClassTestSysInfoTask task;
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    const QVariantMap result = task.resultInfoDict();
    // Eight keys, the same number as in the full map of the first test.
    EXPECT_EQ(result.size(), 8);
    EXPECT_FALSE(result.value("cpuMode").toString().isEmpty());
    // The leading digit may not be 0, which rules out the failure text "0G".
    EXPECT_TRUE(
        QRegularExpression("^[1-9][0-9]*G$").match(result.value("physicalMemory").toString()).hasMatch());
    EXPECT_TRUE(
        QRegularExpression("^[0-9]+\\.[0-9]{2}%$").match(result.value("cpuUsage").toString()).hasMatch());
    // At least one digit is needed, so the empty text given when memory cannot be read fails here.
    EXPECT_TRUE(QRegularExpression("^[0-9]+%$").match(result.value("memoryUsage").toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^mac OS [0-9]+\\.[0-9]+\\.[0-9]+$")
                    .match(result.value("systemVersion").toString())
                    .hasMatch());
}

} // namespace
