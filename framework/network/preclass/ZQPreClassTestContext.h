#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <memory>

class ZQLocationManager;
class ZQPinger;
class ZQRequestManager;
class ZQRoleSource;

// The times of the pre-class test. Every task ends at its time-out at the
// latest, with the value its failure gives, and a whole run at the run bound;
// each time-out lies above what the task's own waiting can add up to.
struct ZQPreClassTestTimes {
    int coursewareMs = 10000; // one ping of three probes, 2 s each
    int areaMs = 5000;
    int systemMs = 10000;
    int ipMs = 20000;        // one request with its 15 s time-out
    int bandwidthMs = 45000; // two files of up to 15 s silence each, then ten samples
    int deviceListMs = 10000;
    int sitePingMs = 15000; // three probes of up to 3 s, one second apart
    int endpointPingMs = 30000;
    int runMs = 60000;
    // The speed test's sampling tick; the figure is always ten ticks' worth.
    int speedSampleTickMs = 1000;
    // Silence after which a download or the echo page counts as failed.
    int requestTimeoutMs = 15000;
};

// What the pre-class test and the room information are made with: the sender
// of the uploads, the ping tool, the location holder, the user's role and the
// timers of the tasks' and the run's time-outs.
struct ZQPreClassTestContext {
    ZQRequestManager& sender;
    std::shared_ptr<ZQPinger> pinger;
    const ZQLocationManager& location;
    const ZQRoleSource& role;
    ZQPreClassTestTimes times = {};
    ZQTimerSource& timers = ZQTimerSource::system();
};
