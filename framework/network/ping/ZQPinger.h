#pragma once

#include "ZQPingHost.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct ZQPingRequest {
    QString host;
    int count = 1;
    // How long the tool waits for an answer.
    int timeoutMs = 1000;
    // Seconds between echo requests; 0 keeps the tool's own spacing.
    double interval = 0;
    ZQPingHost::InterfaceScope interfaceScope = ZQPingHost::InterfaceScope::Refused;
};

struct ZQPingOutput {
    Q_GADGET

public:
    enum class Status {
        Finished,      // the tool ran to its end (whatever its exit code)
        InvalidHost,   // refused before running: not a host name or IP address
        FailedToStart, // no ping tool could be run
        Killed,        // still running long after its time-out, so stopped
    };
    Q_ENUM(Status)

    Status status = Status::Finished;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the system ping tool (ZQSystemPinger); tests hand in a fake.
class ZQPinger {
public:
    using Completion = std::function<void(const ZQPingOutput&)>;

    virtual ~ZQPinger() = default;

    // Starts one run for the request. Must be called on the thread of `context`,
    // which runs an event loop; the completion is called once there, never from
    // within this call. Destroying the context ends the run and drops the completion.
    virtual void ping(const ZQPingRequest& request, QObject* context, Completion completion) = 0;
};
