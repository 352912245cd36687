#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// The services the main web container drives but does not own: the room
// probes, the line diagnostics and the QoS records. Each member that is not
// set falls back to a safe default (nothing, or a log line).
struct ZQMainWebServices {
    // Stops the in-room probe, drops it and starts the outside-room probe.
    std::function<void()> outsidePollingRun;
    // Stops the outside-room probe and starts the in-room probe (made on first use).
    std::function<void()> insidePollingRun;
    // Makes and starts the outside-room probe when the view loads.
    std::function<void()> startOutsideProbe;
    // Stops the outside-room probe while the native classroom is shown.
    std::function<void()> stopOutsideProbe;

    // Reports the advice code and the best line (1 to 4, 0 for none) of a check.
    using DnsFinished = std::function<void(qint64 adviceCode, qint64 bestLine)>;
    // Restarts the diagnostics with another current line.
    using DnsRestart = std::function<void(qint64 line)>;
    // Makes and starts the line diagnostics for the role on the current line.
    std::function<DnsRestart(bool teacher, qint64 line, DnsFinished finished)> makeDnsCheck;

    // Records an application QoS event.
    std::function<void(const QString& subEvent, const QVariantMap& params)> recordAppQos;
    // Makes sure the QoS manager exists, so it starts with the first login.
    std::function<void()> ensureQosManager;
    // Makes sure the process-wide objects exist (classroom context, server time, web cache).
    std::function<void()> ensureProcessObjects;
};
