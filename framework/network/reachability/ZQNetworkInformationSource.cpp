/*
 * Adapts Qt's network information singleton to the source interface. load must succeed before the
 * signals flow; until an instance exists, both getters answer Unknown.
 */
#include "ZQNetworkInformationSource.h"

bool ZQSystemNetworkInformation::load() {
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance())
        return false;
    QNetworkInformation* info = QNetworkInformation::instance();
    // The new value in Qt's signal is dropped; listeners read it through the getters.
    // UniqueConnection keeps a repeated load from doubling the signals.
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &ZQNetworkInformationSource::reachabilityChanged, Qt::UniqueConnection);
    connect(info, &QNetworkInformation::transportMediumChanged, this,
            &ZQNetworkInformationSource::transportMediumChanged, Qt::UniqueConnection);
    return true;
}

QNetworkInformation::Reachability ZQSystemNetworkInformation::reachability() const {
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info ? info->reachability() : QNetworkInformation::Reachability::Unknown;
}

QNetworkInformation::TransportMedium ZQSystemNetworkInformation::transportMedium() const {
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info ? info->transportMedium() : QNetworkInformation::TransportMedium::Unknown;
}
