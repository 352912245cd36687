/*
 * Turns a millisecond clock into fractional seconds, and a delay in seconds into a one-shot timer
 * that is started on the main thread.
 */
#include "ZQCDClock.h"

#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQTimerSource.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

ZQCDClock::ZQCDClock(ZQClock clock, ZQTimerSource& timers)
    : m_clock(std::move(clock))
    , m_timers(timers) {}

double ZQCDClock::now() const {
    return double(m_clock()) / 1000.0;
}

void ZQCDClock::callAfter(double seconds, std::function<void()> fn) {
    // Rounding up asks for no less than the given time: 0.0012 s becomes 2 ms. Negative delays
    // count as 0.
    const double ms = std::ceil(std::max(seconds, 0.0) * 1000.0);
    const int delay = int(std::min(ms, double(std::numeric_limits<int>::max())));
    ZQMainThread::run([&timers = m_timers, delay, fn = std::move(fn)] {
        timers.start(QCoreApplication::instance(), delay, false, fn);
    });
}

ZQCDClock& ZQCDClock::system() {
    static ZQCDClock clock(ZQSystemClock, ZQTimerSource::system());
    return clock;
}
