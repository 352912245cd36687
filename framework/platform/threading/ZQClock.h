#pragma once

#include <QDateTime>
#include <functional>

// The time of day, in milliseconds since 1970 (UTC). Whatever behaves by the
// time of day takes one, so that a test sets the time instead of waiting.
using ZQClock = std::function<qint64()>;

// The machine's clock.
inline qint64 ZQSystemClock() {
    return QDateTime::currentMSecsSinceEpoch();
}
