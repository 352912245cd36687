#include "ZQNetworkInformationMonitor.h"

#include <QLoggingCategory>
#include <QTimer>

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
    return NotDetermined;
}

void ZQNetworkInformationMonitor::startMonitoring() {
    if (m_started)
        return;
    m_started = true;
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        qCInfo(lcReachability) << "no network information backend; the network is taken as reachable";
        QTimer::singleShot(0, this, [this] { report(ReachableViaWiFi); });
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &ZQNetworkInformationMonitor::reportCurrent);
    connect(info, &QNetworkInformation::transportMediumChanged, this,
            &ZQNetworkInformationMonitor::reportCurrent);
    QTimer::singleShot(0, this, &ZQNetworkInformationMonitor::reportCurrent);
}

void ZQNetworkInformationMonitor::reportCurrent() {
    const QNetworkInformation* info = QNetworkInformation::instance();
    report(statusFor(info->reachability(), info->transportMedium()));
}

void ZQNetworkInformationMonitor::report(Status status) {
    // A backend that has not made up its mind yet has nothing to report.
    if (status == NotDetermined)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}
