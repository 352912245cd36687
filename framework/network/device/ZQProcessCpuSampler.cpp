/*
 * Measures processor load as the growth of two clocks between a pair of samples. A call pairs a
 * new sample with the one kept from an earlier call or, when that is missing or too old, with one
 * taken a short sleep before. The kept sample and the last figure are shared by all callers under
 * one mutex.
 */
#include "ZQProcessCpuSampler.h"

#include <chrono>
#include <thread>
#include <time.h>

namespace {

std::optional<qint64> nanoseconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return std::nullopt;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

ZQProcessCpuSampler::Clocks ZQProcessCpuSampler::systemClocks() {
    return {[]() -> std::optional<Sample> {
                const std::optional<qint64> cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
                const std::optional<qint64> wall = nanoseconds(CLOCK_MONOTONIC);
                if (!cpu || !wall)
                    return std::nullopt;
                return Sample{*cpu, *wall};
            },
            [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

ZQProcessCpuSampler::ZQProcessCpuSampler(Clocks clocks, int windowMs, int maxAgeMs)
    : m_clocks(std::move(clocks))
    , m_windowNs(qint64(windowMs) * 1000000)
    , m_maxAgeNs(qint64(maxAgeMs) * 1000000) {}

double ZQProcessCpuSampler::percent(const Sample& from, const Sample& to) {
    const qint64 wall = to.wallNs - from.wallNs;
    if (wall <= 0)
        return 0;
    // 150 ms of processor time over 100 ms of wall time gives 150.
    return double(std::max<qint64>(to.cpuNs - from.cpuNs, 0)) / double(wall) * 100.0;
}

double ZQProcessCpuSampler::usage() {
    // The lock is held through the sleep too, so a caller that had to wait finds a fresh sample
    // and need not sleep again.
    QMutexLocker locker(&m_mutex);
    std::optional<Sample> now = m_clocks.read();
    if (!now)
        return -1;
    std::optional<Sample> from;
    if (m_previous) {
        const qint64 age = now->wallNs - m_previous->wallNs;
        // Too short a stretch measures nothing but the clocks' grain: the last
        // figure is still the recent one.
        if (age < m_windowNs)
            return m_last;
        if (age <= m_maxAgeNs)
            from = m_previous;
    }
    if (!from) {
        from = now;
        m_clocks.sleep(int(m_windowNs / 1000000));
        now = m_clocks.read();
        // A failed read leaves the kept sample and figure as they were.
        if (!now)
            return -1;
    }
    m_last = percent(*from, *now);
    m_previous = now;
    return m_last;
}
