/*
 * Reduces the monitor's status to a yes or no and passes it to the registered observers. Each
 * entry pairs a QPointer, which tells whether the observer still lives, with the raw interface
 * pointer that is called. Adding and removing both clear out entries whose object has died.
 */
#include "ZQMNetworkReachabilityManager.h"

#include "platform/process/ZQSharedObject.h"

ZQMNetworkReachabilityManager& ZQMNetworkReachabilityManager::sharedInstance() {
    return ZQSharedObject<ZQMNetworkReachabilityManager>::get();
}

ZQMNetworkReachabilityManager::ZQMNetworkReachabilityManager(ZQReachabilityMonitor& monitor, QObject* parent)
    : QObject(parent) {
    // Connected before the monitor starts, so that its first report cannot be missed.
    connect(&monitor, &ZQReachabilityMonitor::statusChanged, this,
            &ZQMNetworkReachabilityManager::statusChanged);
    monitor.startMonitoring();
}

void ZQMNetworkReachabilityManager::addObserver(QObject* object, ZQMNetworkOberverProtocol* observer) {
    // A destroyed observer's address may come back for a new object.
    m_table.removeIf([](const Entry& e) { return e.object.isNull(); });
    if (!object || !observer)
        return;
    // One entry per object: adding it again keeps the first entry and does not double its calls.
    for (const Entry& entry : m_table) {
        if (entry.object == object)
            return;
    }
    m_table.append({object, observer});
}

void ZQMNetworkReachabilityManager::removeObserver(QObject* object) {
    m_table.removeIf([object](const Entry& e) { return e.object.isNull() || e.object == object; });
}

void ZQMNetworkReachabilityManager::statusChanged(ZQReachabilityMonitor::Status status) {
    // NotDetermined and values outside the enum tell observers nothing.
    bool reachable;
    if (status == ZQReachabilityMonitor::NotReachable)
        reachable = false;
    else if (status == ZQReachabilityMonitor::ReachableViaWWAN ||
             status == ZQReachabilityMonitor::ReachableViaWiFi)
        reachable = true;
    else
        return;
    // Observers may add or remove observers while being told.
    const QList<Entry> snapshot = m_table;
    for (const Entry& entry : snapshot) {
        // Checked against the live table before each call, because an earlier observer may have
        // removed or destroyed this one, leaving the snapshot's raw pointer dangling.
        const bool stillObserving = std::any_of(m_table.cbegin(), m_table.cend(), [&](const Entry& e) {
            return e.object && e.object == entry.object;
        });
        if (stillObserving)
            entry.observer->networkReachabilityStatusChanged(reachable);
    }
}
