#pragma once

#include "ZQPinger.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// One measurement of a host by the system ping tool: three echo requests 0.1 s
// apart, and the mean delay of those answered.
class ZQMacPing {
public:
    static constexpr int EchoCount = 3;
    static constexpr double EchoInterval = 0.1;

    static ZQPingRequest request(const QString& host, int timeoutMs);

    // The tool's standard output (empty when it could not run, or the host was refused).
    static void getPingResutlWith(ZQPinger& pinger, const QString& host, int timeoutMs, QObject* context,
                                  std::function<void(const QString&)> completion);
    // The mean delay in milliseconds; 0 means failure.
    static void pingWith(ZQPinger& pinger, const QString& host, int timeoutMs, QObject* context,
                         std::function<void(double)> completion);

    // The mean of the reply times, or 0 with fewer than two replies.
    static double meanDelay(const QString& output);
};
