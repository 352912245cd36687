#pragma once

#include "network/reachability/ZQReachabilityMonitor.h"

class FakeReachabilityMonitor : public ZQReachabilityMonitor {
public:
    Status status() const override { return m_status; }
    void startMonitoring() override { ++starts; }

    // Any number, as a monitor of the system might report.
    void report(int status) {
        m_status = Status(status);
        Q_EMIT statusChanged(m_status);
    }

    int starts = 0;

private:
    Status m_status = NotDetermined;
};
