#pragma once

#include <QDateTime>
#include <functional>

// The current time of the per-classroom records. Its time zone is the one the
// stored dates are written in: the system clock gives local time.
using ZQRecordClock = std::function<QDateTime()>;

inline QDateTime ZQSystemRecordClock() {
    return QDateTime::currentDateTime();
}
