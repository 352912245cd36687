#pragma once

#include "ZQTRTCTypes.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// What the TRTC-style engine reports. Every report is optional, and every one
// arrives on the engine's own thread, never on the main thread. A delegate
// must not wait for the main thread in a report: the main thread may be
// waiting for the engine.
class ZQTRTCCloudDelegate {
public:
    virtual ~ZQTRTCCloudDelegate() = default;

    virtual void onError(int errCode, const QString& errMsg, const QVariantMap& extInfo) {
        Q_UNUSED(errCode)
        Q_UNUSED(errMsg)
        Q_UNUSED(extInfo)
    }
    virtual void onWarning(int warningCode, const QString& warningMsg, const QVariantMap& extInfo) {
        Q_UNUSED(warningCode)
        Q_UNUSED(warningMsg)
        Q_UNUSED(extInfo)
    }
    // Above 0: entered, after that many milliseconds; otherwise the error
    // code of the failed entry, which the error report carries too.
    virtual void onEnterRoom(qint64 result) { Q_UNUSED(result) }
    // 0: this client left the room.
    virtual void onExitRoom(int reason) { Q_UNUSED(reason) }
    virtual void onRemoteUserEnterRoom(const QString& userId) { Q_UNUSED(userId) }
    // Reason 0: the user left; 1: the user's connection dropped.
    virtual void onRemoteUserLeaveRoom(const QString& userId, int reason) {
        Q_UNUSED(userId)
        Q_UNUSED(reason)
    }
    // The user's video is sent (camera on and not muted), or no longer.
    virtual void onUserVideoAvailable(const QString& userId, bool available) {
        Q_UNUSED(userId)
        Q_UNUSED(available)
    }
    virtual void onUserAudioAvailable(const QString& userId, bool available) {
        Q_UNUSED(userId)
        Q_UNUSED(available)
    }
    // The own entry first, without user id, then each remote user heard.
    virtual void onUserVoiceVolume(const QList<ZQTRTCVolumeInfo>& userVolumes, int totalVolume) {
        Q_UNUSED(userVolumes)
        Q_UNUSED(totalVolume)
    }
    virtual void onNetworkQuality(const ZQTRTCQualityInfo& localQuality,
                                  const QList<ZQTRTCQualityInfo>& remoteQuality) {
        Q_UNUSED(localQuality)
        Q_UNUSED(remoteQuality)
    }
    virtual void onStatistics(const ZQTRTCStatistics& statistics) { Q_UNUSED(statistics) }
    virtual void onConnectionLost() {}
    virtual void onTryToReconnect() {}
    virtual void onConnectionRecovery() {}
    // The first picture of the camera since its capture started.
    virtual void onCameraDidReady() {}
    // The machine's audio devices changed; the engine does not tell which.
    virtual void onDeviceChange(const QString& deviceId, int type, int state) {
        Q_UNUSED(deviceId)
        Q_UNUSED(type)
        Q_UNUSED(state)
    }
};
