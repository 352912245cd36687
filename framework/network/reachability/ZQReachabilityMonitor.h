#pragma once

#include <QObject>

// Reports the network's reachability. Every user (the reachability manager,
// the network watch, the QoS manager) follows the same monitor's signal.
class ZQReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    // Of a fixed type, so that a value outside the list, as a system may report,
    // is still a status.
    enum Status : int {
        NotDetermined = -1,
        NotReachable = 0,
        ReachableViaWWAN = 1,
        ReachableViaWiFi = 2, // Wi-Fi or wire
    };
    Q_ENUM(Status)

    using QObject::QObject;

    virtual Status status() const = 0;
    // Starts watching; the first report follows soon after. Calling it again does nothing.
    virtual void startMonitoring() = 0;

Q_SIGNALS:
    // A report of the status. Users act on every report they get, also one
    // that repeats the previous reachability (cellular to Wi-Fi is reachable
    // twice); the system's monitor reports each change of status once.
    void statusChanged(ZQReachabilityMonitor::Status status);
};
