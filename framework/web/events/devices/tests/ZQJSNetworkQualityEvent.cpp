/*
 * Registers the "networkQuality" event and turns a measured speed into its level.
 */
#include "ZQJSNetworkQualityEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSNetworkQualityEvent)

qint64 ZQJSNetworkQualityEvent::qualityForSpeed(double speed) {
    // Both limits are exclusive and the higher is tested first: 20 gives 3, 10 gives 6. NaN fails
    // both comparisons and gives 6.
    if (speed > 20)
        return 1;
    if (speed > 10)
        return 3;
    return 6;
}
