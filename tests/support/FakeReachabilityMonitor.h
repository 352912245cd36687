#pragma once

#include "network/reachability/ZQReachabilityMonitor.h"

class FakeReachabilityMonitor : public ZQReachabilityMonitor {
public:
    int status() const override { return m_status; }
    void startMonitoring() override { ++starts; }

    void report(int status) {
        m_status = status;
        Q_EMIT statusChanged(status);
    }

    int starts = 0;

private:
    int m_status = NotDetermined;
};
