#pragma once

#include <QMutex>
#include <functional>
#include <optional>

// This process's recent processor use: the processor time of all its threads
// between two samples over the time between them, in percent of one processor
// (above 100 on several). Any thread; callers are served one at a time.
class ZQProcessCpuSampler {
public:
    struct Sample {
        qint64 cpuNs = 0;  // processor time of the process so far
        qint64 wallNs = 0; // a monotonic clock
    };
    struct Clocks {
        // None when the clocks cannot be read.
        std::function<std::optional<Sample>()> read;
        std::function<void(int ms)> sleep;
    };
    static Clocks systemClocks();

    // A sample that is older than `maxAgeMs` says nothing about the present,
    // so the call measures a fresh stretch of `windowMs`, blocking that long.
    explicit ZQProcessCpuSampler(Clocks clocks = systemClocks(), int windowMs = 100, int maxAgeMs = 5000);

    // -1 when the clocks cannot be read.
    double usage();

private:
    static double percent(const Sample& from, const Sample& to);

    const Clocks m_clocks;
    const qint64 m_windowNs;
    const qint64 m_maxAgeNs;
    QMutex m_mutex;
    std::optional<Sample> m_previous;
    double m_last = -1;
};
