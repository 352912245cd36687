#pragma once

#include <QNetworkInformation>
#include <QObject>

// What the reachability monitor reads of the system's network information:
// the reachability and the transport medium, each with its own change signal,
// as the system gives them. Tests hand the monitor their own.
class ZQNetworkInformationSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes the figures and signals available; false when the system has no
    // backend to give them.
    virtual bool load() = 0;
    virtual QNetworkInformation::Reachability reachability() const = 0;
    virtual QNetworkInformation::TransportMedium transportMedium() const = 0;

Q_SIGNALS:
    void reachabilityChanged();
    void transportMediumChanged();
};

// The system's network information (NetworkManager or GLib on Linux).
class ZQSystemNetworkInformation : public ZQNetworkInformationSource {
    Q_OBJECT
public:
    using ZQNetworkInformationSource::ZQNetworkInformationSource;

    bool load() override;
    QNetworkInformation::Reachability reachability() const override;
    QNetworkInformation::TransportMedium transportMedium() const override;
};
