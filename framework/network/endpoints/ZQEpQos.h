#pragma once

#include <QtGlobal>

namespace ZQEpQos {

// A delay in milliseconds as the network records carry it: rounded half away
// from zero into a 32-bit integer; no delay (DBL_MAX, NaN) reads as 0.
qint32 range(double delayMs);

} // namespace ZQEpQos
