#pragma once

#include <QtGlobal>
#include <functional>

class QObject;

// The time a widget animation plays by. The animation reads the time at every
// frame the clock calls, so a clock that only moves when told lets a test play
// a whole animation without waiting for the screen.
class ZQAnimationClock {
public:
    virtual ~ZQAnimationClock() = default;

    // Milliseconds on a steady scale whose start means nothing.
    virtual qint64 now() const = 0;

    // Calls `frame` on `context`'s thread once a frame until it returns false or
    // `context` is destroyed. Called on `context`'s thread.
    virtual void runFrames(QObject* context, std::function<bool()> frame) = 0;

    // The system's steady clock, with frames at the screen's usual pace.
    static ZQAnimationClock& system();
};
