/*
 * Watches the system's reachability and transport medium and emits one status per real change.
 * Starting needs both a startMonitoring call and no hold; release lifts the hold and performs a
 * start asked for earlier. After that, change signals open a settle window, and when it ends the
 * source is read afresh, mapped by statusFor and filtered by report.
 */
#include "ZQNetworkInformationMonitor.h"
#include "platform/threading/ZQMainThread.h"

#include "platform/threading/ZQMainThread.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReachability, "tandeo.reachability")

ZQReachabilityMonitor::Status
ZQNetworkInformationMonitor::statusFor(QNetworkInformation::Reachability reachability,
                                       QNetworkInformation::TransportMedium medium) {
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return NotReachable;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return medium == QNetworkInformation::TransportMedium::Cellular ? ReachableViaWWAN : ReachableViaWiFi;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    // Unknown lands here, and report drops it, so the last known status stands.
    return NotDetermined;
}

ZQNetworkInformationMonitor::ZQNetworkInformationMonitor(Start start, QObject* parent)
    : ZQNetworkInformationMonitor(std::make_unique<ZQSystemNetworkInformation>(), DefaultSettleMs, start,
                                  parent) {}

ZQNetworkInformationMonitor::ZQNetworkInformationMonitor(std::unique_ptr<ZQNetworkInformationSource> source,
                                                         int settleMs, Start start, QObject* parent,
                                                         ZQTimerSource& timers)
    : ZQReachabilityMonitor(parent)
    , m_source(std::move(source))
    , m_settleMs(settleMs)
    , m_settle(timers, this)
    , m_held(start == Start::OnRelease) {}

ZQNetworkInformationMonitor::~ZQNetworkInformationMonitor() = default;

void ZQNetworkInformationMonitor::release() {
    // Without an earlier startMonitoring this only lifts the hold, and the next call starts at
    // once.
    m_held = false;
    if (m_asked)
        startMonitoring();
}

void ZQNetworkInformationMonitor::startMonitoring() {
    // Noted even while held, since release relies on it.
    m_asked = true;
    if (m_held || m_started)
        return;
    // Set before loading, so a failed load is not tried again by later calls.
    m_started = true;
    if (!m_source->load()) {
        qCInfo(lcReachability) << "no network information backend; the network is taken as reachable";
        ZQMainThread::post(this, [this] { report(ReachableViaWiFi); });
        return;
    }
    connect(m_source.get(), &ZQNetworkInformationSource::reachabilityChanged, this,
            &ZQNetworkInformationMonitor::systemChanged);
    connect(m_source.get(), &ZQNetworkInformationSource::transportMediumChanged, this,
            &ZQNetworkInformationMonitor::systemChanged);
    ZQMainThread::post(this, [this] { reportCurrent(); });
}

// Both source signals come here. With a 250 ms window, a second signal 40 ms after the first
// neither restarts the timer nor adds a report.
void ZQNetworkInformationMonitor::systemChanged() {
    // The first signal of a change opens the window; those that follow it
    // within the window are the same change.
    if (!m_settle.isActive())
        m_settle.start(m_settleMs, false, [this] { reportCurrent(); });
}

void ZQNetworkInformationMonitor::reportCurrent() {
    // Reads the values as they are now, so a link that dropped and returned within the window
    // yields the old status and no report.
    report(statusFor(m_source->reachability(), m_source->transportMedium()));
}

void ZQNetworkInformationMonitor::report(Status status) {
    // A backend that has not made up its mind yet has nothing to report, and
    // the status reported last is no news.
    if (status == NotDetermined || status == m_status)
        return;
    // Stored before emitting, so a slot that calls status() sees the new value.
    m_status = status;
    Q_EMIT statusChanged(status);
}
