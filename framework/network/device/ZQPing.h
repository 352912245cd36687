#pragma once

#include <QString>

// One short ping measurement by the system ping tool. Both calls block until
// the tool ends: run them off the main thread.
class ZQPing {
public:
    // The mean reply time in milliseconds over the three probes; 0 when the
    // host did not answer or cannot be pinged.
    static double pingWith(const QString& host, int timeoutMs);
    // The tool's standard output; empty when it could not be run.
    static QString getPingResutlWith(const QString& host, int timeoutMs);

    static constexpr int ProbeCount = 3;
    static double meanReplyTime(const QString& output);
    // Host names and addresses only: never a text the tool would take as an option.
    static bool isPingableHost(const QString& host);
};
