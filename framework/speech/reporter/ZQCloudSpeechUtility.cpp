/*
 * Answers from the reachability monitor and the keychain it is given; it keeps no state of its own
 * beyond these references, which must outlive it.
 */
#include "ZQCloudSpeechUtility.h"

#include "ZQCloudSpeechKeyChain.h"
#include "network/reachability/ZQReachabilityMonitor.h"

#include <QUuid>

ZQCloudSpeechUtility::ZQCloudSpeechUtility(ZQReachabilityMonitor& reachability,
                                           ZQCloudSpeechKeyChain& keyChain)
    : m_reachability(reachability)
    , m_keyChain(keyChain) {}

// The callback runs before this returns, and may be empty.
void ZQCloudSpeechUtility::checkRecordPermission(const std::function<void(bool)>& callback) {
    if (callback)
        callback(true);
}

bool ZQCloudSpeechUtility::checkNetwork() const {
    // WWAN counts as reachable too, so netconnType gives "Wifi" for either kind of connection.
    const ZQReachabilityMonitor::Status status = m_reachability.status();
    return status == ZQReachabilityMonitor::ReachableViaWiFi ||
           status == ZQReachabilityMonitor::ReachableViaWWAN;
}

QString ZQCloudSpeechUtility::netconnType() const {
    return checkNetwork() ? QStringLiteral("Wifi") : QStringLiteral("no network");
}

QString ZQCloudSpeechUtility::uuidForDevice() const {
    const QString key = QString::fromLatin1(DeviceIdKey);
    // An empty stored text counts as no id and is replaced.
    if (const std::optional<QString> stored = m_keyChain.stringForKey(key); stored && !stored->isEmpty())
        return *stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The outcome is not checked: if the store fails to keep the id, the next call makes a
    // different one.
    m_keyChain.setString(id, key);
    return id;
}
