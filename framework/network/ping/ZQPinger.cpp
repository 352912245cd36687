/*
 * Holds one process-wide pinger behind a mutex; it is created on first use unless one was set, and
 * setting null makes the next call create a new one.
 */
#include "ZQPinger.h"

#include "ZQSystemPinger.h"

#include <QMutex>

namespace {
QMutex sharedLock;
std::shared_ptr<ZQPinger> sharedPinger;
} // namespace

std::shared_ptr<ZQPinger> ZQPinger::shared() {
    QMutexLocker locker(&sharedLock);
    if (!sharedPinger)
        sharedPinger = std::make_shared<ZQSystemPinger>();
    return sharedPinger;
}

void ZQPinger::setShared(std::shared_ptr<ZQPinger> pinger) {
    QMutexLocker locker(&sharedLock);
    sharedPinger = std::move(pinger);
}
