#include "network/reachability/ZQNetworkInformationMonitor.h"

#include <gtest/gtest.h>

TEST(Reachability, SystemStatesMapOntoReachability) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    const struct {
        R reachability;
        M medium;
        int status;
    } cases[] = {
        {R::Unknown, M::Ethernet, ZQReachabilityMonitor::NotDetermined},
        {R::Disconnected, M::Unknown, ZQReachabilityMonitor::NotReachable},
        {R::Local, M::Ethernet, ZQReachabilityMonitor::NotReachable},
        {R::Site, M::WiFi, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Ethernet, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Unknown, ZQReachabilityMonitor::ReachableViaWiFi},
        {R::Online, M::Cellular, ZQReachabilityMonitor::ReachableViaWWAN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQNetworkInformationMonitor::statusFor(c.reachability, c.medium), c.status)
            << int(c.reachability) << " " << int(c.medium);
}
