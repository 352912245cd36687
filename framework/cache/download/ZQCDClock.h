#pragma once

#include "platform/threading/ZQClock.h"

#include <functional>

class ZQTimerSource;

// The downloaders' time, called from any thread: the time of day for their
// running-time budget and one-shot calls on the main thread when a budget may
// have run out. Tests hand in a clock and timers they move themselves.
class ZQCDClock {
public:
    // The timers must outlive the clock; they are used on the main thread.
    ZQCDClock(ZQClock clock, ZQTimerSource& timers);

    // Seconds since 1970, with fractions.
    double now() const;
    // Calls `fn` on the main thread `seconds` from now, to the millisecond
    // (rounded up); a call cannot be withdrawn.
    void callAfter(double seconds, std::function<void()> fn);

    static ZQCDClock& system();

private:
    ZQClock m_clock;
    ZQTimerSource& m_timers;
};
