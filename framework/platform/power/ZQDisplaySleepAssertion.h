#pragma once

#include <QString>
#include <QtGlobal>

// Keeps the display from going to sleep while the user is idle, for as long as
// an assertion is held: a class runs for an hour without anyone touching the
// keyboard. Main thread only.
class ZQDisplaySleepAssertion {
public:
    // Identifies one held assertion; NoAssertion stands for none.
    using AssertionID = quint32;
    static constexpr AssertionID NoAssertion = 0;

    virtual ~ZQDisplaySleepAssertion() = default;

    // Takes a new assertion with the reason the desktop may show, without
    // waiting for the machine; NoAssertion when it is plain at once that the
    // machine offers no way to keep the display awake.
    virtual AssertionID create(const QString& reason) = 0;
    // Gives up an assertion that create answered; other values change nothing.
    virtual void release(AssertionID id) = 0;
};
