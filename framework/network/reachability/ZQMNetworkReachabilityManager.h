#pragma once

#include "ZQMNetworkObervableProtocol.h"
#include "ZQReachabilityMonitor.h"

#include <QList>
#include <QObject>
#include <QPointer>

// Passes every reachability report on to its observers as reachable or not.
class ZQMNetworkReachabilityManager : public QObject, public ZQMNetworkObervableProtocol {
    Q_OBJECT
public:
    static ZQMNetworkReachabilityManager& sharedInstance();

    // Takes over the monitor's reports and starts it.
    explicit ZQMNetworkReachabilityManager(ZQReachabilityMonitor& monitor, QObject* parent = nullptr);

    using ZQMNetworkObervableProtocol::addObserver;
    void addObserver(QObject* object, ZQMNetworkOberverProtocol* observer) override;
    void removeObserver(QObject* object) override;

private:
    void statusChanged(ZQReachabilityMonitor::Status status);

    struct Entry {
        QPointer<QObject> object;
        ZQMNetworkOberverProtocol* observer;
    };
    QList<Entry> m_table;
};
