#pragma once

#include "ZQNetworkInformationSource.h"
#include "ZQReachabilityMonitor.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QNetworkInformation>
#include <memory>

// Reachability from the system's network information. One change of the link
// is one report: the system tells a change of reachability and of transport
// medium apart, often both for one link coming up, and a change of medium
// that keeps the status (Wi-Fi to wire) is no change at all. Where no backend
// can be loaded the network is reported reachable: nothing can tell
// otherwise, and a wrong "gone" would hold back every sender.
class ZQNetworkInformationMonitor : public ZQReachabilityMonitor {
    Q_OBJECT
public:
    // How long the system's signals are gathered into one report.
    static constexpr int DefaultSettleMs = 250;

    // When the watch begins: at the first startMonitoring(), or not before
    // release() (the program lets its first page load first).
    enum class Start { WhenAsked, OnRelease };

    // Reads the system's network information.
    explicit ZQNetworkInformationMonitor(Start start = Start::WhenAsked, QObject* parent = nullptr);
    ZQNetworkInformationMonitor(std::unique_ptr<ZQNetworkInformationSource> source, int settleMs,
                                Start start = Start::WhenAsked, QObject* parent = nullptr,
                                ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQNetworkInformationMonitor() override;

    Status status() const override { return m_status; }
    void startMonitoring() override;
    // Begins the watch asked for while held; from now on a start is made at once.
    void release();

    // A "site" connection has a default route without a confirmed way to the
    // internet: reachable, as a route is all a reachability test can see.
    static Status statusFor(QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium);

private:
    void systemChanged();
    void report(Status status);
    void reportCurrent();

    std::unique_ptr<ZQNetworkInformationSource> m_source;
    const int m_settleMs;
    ZQTimer m_settle;
    bool m_held = false;
    bool m_asked = false;
    bool m_started = false;
    Status m_status = NotDetermined;
};
