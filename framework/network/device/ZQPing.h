#pragma once

#include "network/ping/ZQPinger.h"

#include <QString>

class ZQSystemPinger;

// One short ping measurement by the system ping tool. The calls that ping block
// until the tool ends: run them off the main thread.
class ZQPing {
public:
    // The mean reply time in milliseconds over the three probes; 0 when the
    // host did not answer or cannot be pinged.
    static double pingWith(const QString& host, int timeoutMs);
    static double pingWith(const ZQSystemPinger& pinger, const QString& host, int timeoutMs);
    // The tool's standard output; empty when it could not be run.
    static QString getPingResutlWith(const QString& host, int timeoutMs);
    static QString getPingResutlWith(const ZQSystemPinger& pinger, const QString& host, int timeoutMs);

    static constexpr int ProbeCount = 3;
    static constexpr double ProbeInterval = 0.1;
    static ZQPingRequest request(const QString& host, int timeoutMs);
    // Lost probes count as no time: the mean is always over every probe sent,
    // and a probe reported as timed out makes it 0.
    static double meanReplyTime(const QString& output);
    // Host names and addresses (a link-local one with its interface too): never
    // a text the tool would take as an option.
    static bool isPingableHost(const QString& host);
};
