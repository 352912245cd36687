#include "ZQReachabilityMonitor.h"

#include "ZQNetworkInformationMonitor.h"

ZQReachabilityMonitor& ZQReachabilityMonitor::sharedMonitor() {
    static ZQNetworkInformationMonitor* monitor = new ZQNetworkInformationMonitor;
    return *monitor;
}
