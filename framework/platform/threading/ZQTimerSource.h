#pragma once

#include <QtGlobal>
#include <functional>

class QObject;

// Where timers come from, so that a test can move time on by hand instead of
// waiting. A timer belongs to a context object: it runs on the context's
// thread, main or worker, and stops by itself when the context is destroyed.
// A timer is started and cancelled on its context's thread.
class ZQTimerSource {
public:
    using TimerId = quint64;

    virtual ~ZQTimerSource() = default;

    // Calls `fire` `ms` milliseconds from now (a negative time counts as 0),
    // never earlier, once or, when `repeating`, every `ms` until cancelled.
    // Never returns 0.
    virtual TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) = 0;
    // Stops the timer; an unknown, finished or cancelled one is ignored.
    virtual void cancel(TimerId id) = 0;

    // Timers of the Qt event loop of each context's thread.
    static ZQTimerSource& system();
};
