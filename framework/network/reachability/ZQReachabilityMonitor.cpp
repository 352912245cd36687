/*
 * Hands out the shared monitor that ZQSharedObject keeps for this type.
 */
#include "ZQReachabilityMonitor.h"

#include "platform/process/ZQSharedObject.h"

ZQReachabilityMonitor& ZQReachabilityMonitor::sharedMonitor() {
    return ZQSharedObject<ZQReachabilityMonitor>::get();
}
