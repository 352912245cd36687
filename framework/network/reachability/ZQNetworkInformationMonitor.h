#pragma once

#include "ZQReachabilityMonitor.h"

#include <QNetworkInformation>

// Reachability from the system's network information (NetworkManager or GLib
// on Linux). Where no backend can be loaded the network is reported reachable:
// nothing can tell otherwise, and a wrong "gone" would hold back every sender.
class ZQNetworkInformationMonitor : public ZQReachabilityMonitor {
    Q_OBJECT
public:
    using ZQReachabilityMonitor::ZQReachabilityMonitor;

    Status status() const override { return m_status; }
    void startMonitoring() override;

    // A "site" connection has a default route without a confirmed way to the
    // internet: reachable, as a route is all a reachability test can see.
    static Status statusFor(QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium);

private:
    void report(Status status);
    void reportCurrent();

    bool m_started = false;
    Status m_status = NotDetermined;
};
