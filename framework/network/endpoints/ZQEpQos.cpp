/*
 * Turns a measured delay into the whole number that network records carry.
 */
#include "ZQEpQos.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace ZQEpQos {

qint32 range(double delayMs) {
    if (!std::isfinite(delayMs) || delayMs >= DBL_MAX)
        return 0;
    const double rounded = std::round(delayMs);
    // Clamped before the cast, since converting an out-of-range double is undefined: 41.5 gives
    // 42, 3e9 gives 2147483647.
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

} // namespace ZQEpQos
