#pragma once

#include <QtGlobal>
#include <functional>

class QWebEngineView;

// What the main web container drives but does not own: the room probes on its
// browser, the line check and the start of the QoS manager. The program
// supplies them; tests hand in fakes.
class ZQMainWebServices {
public:
    virtual ~ZQMainWebServices() = default;

    // Makes and starts the outside-room probe of the browser when the view loads.
    virtual void startOutsideProbe(QWebEngineView* browser) = 0;
    // Stops the outside-room probe while the native classroom is shown.
    virtual void stopOutsideProbe() = 0;
    // Stops the in-room probe, drops it and starts the outside-room probe.
    virtual void outsidePollingRun(QWebEngineView* browser) = 0;
    // Stops the outside-room probe and starts the in-room probe (made on first use).
    virtual void insidePollingRun(QWebEngineView* browser) = 0;

    // Reports the advice code and the best line (1 to 4, 0 for none) of a check.
    using DnsFinished = std::function<void(qint64 adviceCode, qint64 bestLine)>;
    // Restarts the diagnostics with another current line.
    using DnsRestart = std::function<void(qint64 line)>;
    // Makes and starts the line diagnostics for the role on the current line.
    virtual DnsRestart makeDnsCheck(bool teacher, qint64 line, DnsFinished finished) = 0;

    // A page logged the user in: the QoS manager starts now at the latest.
    virtual void ensureQosManager() = 0;
};
