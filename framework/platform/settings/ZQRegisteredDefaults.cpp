/*
 * Keeps one process-wide map of default values behind one mutex; registering a key again replaces
 * its value, and an unregistered key gives an invalid QVariant.
 */
#include "ZQRegisteredDefaults.h"

#include <QMutex>
#include <QVariantMap>

namespace {
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}
QVariantMap& values() {
    static QVariantMap map;
    return map;
}
} // namespace

void ZQRegisteredDefaults::registerDefault(const QString& key, const QVariant& value) {
    QMutexLocker locker(&lock());
    values().insert(key, value);
}

QVariant ZQRegisteredDefaults::value(const QString& key) {
    QMutexLocker locker(&lock());
    return values().value(key);
}
