#pragma once

#include <QString>
#include <functional>

class ZQCloudSpeechKeyChain;
class ZQReachabilityMonitor;

// The machine as the speech client sees it: recording permission, the
// network and the device id.
class ZQCloudSpeechUtility {
public:
    // The item of the device id in the secret store.
    static constexpr const char* DeviceIdKey = "ZQCloudSpeechDeviceId";

    ZQCloudSpeechUtility(ZQReachabilityMonitor& reachability, ZQCloudSpeechKeyChain& keyChain);

    // Recording needs no grant here: answers yes at once.
    static void checkRecordPermission(const std::function<void(bool granted)>& callback);
    bool checkNetwork() const;
    // "Wifi" while the network is reachable, "no network" otherwise.
    QString netconnType() const;
    // The id kept in the secret store; a new lower-case UUID is made and kept
    // when there is none (and returned even when it cannot be kept).
    QString uuidForDevice() const;

private:
    ZQReachabilityMonitor& m_reachability;
    ZQCloudSpeechKeyChain& m_keyChain;
};
