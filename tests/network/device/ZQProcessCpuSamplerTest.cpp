#include "network/device/ZQProcessCpuSampler.h"
#include "network/device/ZQDeviceInfo.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A process whose clocks the test moves: `busy` processors' worth of work
// while time passes.
struct FakeProcess {
    qint64 wallNs = 1000LL * 1000000000; // long after start
    qint64 cpuNs = 100LL * 1000000000;   // 10 % over its life so far
    double busy = 0;
    bool readable = true;
    QList<int> sleeps;

    void pass(int ms) {
        wallNs += qint64(ms) * 1000000;
        cpuNs += qint64(ms * busy * 1000000);
    }
    ZQProcessCpuSampler::Clocks clocks() {
        return {[this]() -> std::optional<ZQProcessCpuSampler::Sample> {
                    if (!readable)
                        return std::nullopt;
                    return ZQProcessCpuSampler::Sample{cpuNs, wallNs};
                },
                [this](int ms) {
                    sleeps << ms;
                    pass(ms);
                }};
    }
};

TEST(ProcessCpu, MeasuresRecentUseNotTheLifetimeAverage) {
    FakeProcess process;
    ZQProcessCpuSampler sampler(process.clocks(), 100, 5000);

    // The first call has nothing recent to compare with: it measures a window of its own.
    process.busy = 1.5;
    EXPECT_DOUBLE_EQ(sampler.usage(), 150.0);
    EXPECT_EQ(process.sleeps, QList<int>{100});

    struct Step {
        const char* name;
        int afterMs;
        double busy;
        double usage;
        bool sleeps;
    };
    const Step steps[] = {
        // Too soon for a new figure: the last one, without waiting.
        {"soon after", 30, 0.25, 150.0, false},
        // Measured from the previous sample, without waiting.
        {"two seconds on", 2000, 0.25, 25.0, false},
        {"idle", 1000, 0.0, 0.0, false},
        // The previous sample is too old to be recent: a fresh window.
        {"a minute later", 60000, 0.5, 50.0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        process.sleeps.clear();
        process.busy = step.busy;
        process.pass(step.afterMs);
        EXPECT_NEAR(sampler.usage(), step.usage, 1e-9);
        EXPECT_EQ(process.sleeps.size(), step.sleeps ? 1 : 0);
    }
}

TEST(ProcessCpu, UnreadableClocksGiveMinusOne) {
    FakeProcess process;
    process.readable = false;
    ZQProcessCpuSampler sampler(process.clocks(), 100, 5000);
    EXPECT_EQ(sampler.usage(), -1);
}

// A process that worked hard and then went quiet reports the quiet, which
// the average over its life would hide.
TEST(ProcessCpu, ThisProcessAtRestAfterWork) {
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> stop = false;
    std::thread spinners[2];
    for (std::thread& spinner : spinners)
        spinner = std::thread([&] {
            volatile unsigned long n = 0;
            while (!stop)
                n = n + 1;
        });
    while (clock.elapsed() < 600)
        // Not a wait: the spinners work for 600 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (std::thread& spinner : spinners)
        spinner.join();

    ZQDeviceInfo::usedCpu();
    // The span at rest that the sample measures.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double atRest = ZQDeviceInfo::usedCpu();
    EXPECT_GE(atRest, 0.0);
    EXPECT_LT(atRest, 20.0);
}

} // namespace
