#pragma once

#include <QObject>

// Reports the network's reachability. Every user (the reachability manager,
// the network watch, the QoS manager) follows the same monitor's signal.
class ZQReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    enum Status {
        NotDetermined = -1,
        NotReachable = 0,
        ReachableViaWWAN = 1,
        ReachableViaWiFi = 2, // Wi-Fi or wire
    };

    using QObject::QObject;

    virtual int status() const = 0;
    // Starts watching; the first report follows soon after. Calling it again does nothing.
    virtual void startMonitoring() = 0;

    // The program's monitor.
    static ZQReachabilityMonitor& sharedMonitor();

Q_SIGNALS:
    // Every report, also one that repeats the previous reachability.
    void statusChanged(int status);
};
