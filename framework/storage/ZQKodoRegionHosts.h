#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>

// The upload hosts that region queries named, per query host and bucket, for
// the rest of the run: a bucket does not move between regions. One table
// serves every Kodo upload of the process. Thread-safe.
class ZQKodoRegionHosts {
public:
    // Empty when no query named a host for the key.
    QUrl find(const QString& key) const;
    void keep(const QString& key, const QUrl& host);

private:
    mutable QMutex m_mutex;
    QHash<QString, QUrl> m_hosts;
};
