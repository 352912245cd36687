#pragma once

#include <functional>

// The downloaders' time: the wall clock for their running-time budget and
// one-shot calls on the main thread when a budget may have run out. Tests
// hand in a clock they move themselves.
class ZQCDClock {
public:
    virtual ~ZQCDClock() = default;

    // Seconds since 1970, with fractions.
    virtual double now() const = 0;
    // Calls `fn` on the main thread `seconds` from now, to the millisecond and
    // never early; a call cannot be withdrawn.
    virtual void callAfter(double seconds, std::function<void()> fn) = 0;

    static ZQCDClock& system();
};
