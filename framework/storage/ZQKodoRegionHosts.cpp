/*
 * Both operations take one mutex, and keeping a key again replaces its host.
 */
#include "ZQKodoRegionHosts.h"

#include <QMutexLocker>

QUrl ZQKodoRegionHosts::find(const QString& key) const {
    QMutexLocker locker(&m_mutex);
    return m_hosts.value(key);
}

void ZQKodoRegionHosts::keep(const QString& key, const QUrl& host) {
    QMutexLocker locker(&m_mutex);
    m_hosts.insert(key, host);
}
