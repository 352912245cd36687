/*
 * Selects devices by id and passes part of the engine's statistics on to the classroom window.
 * Each report override first calls the base class and then queues its own step with onMain, so the
 * window hears of a report after the base has handled it. The values are captured by copy because
 * the step runs later, and the window is looked up inside the step because it may have gone by
 * then.
 */
#include "ZQMAgoraLiveKit.h"

qint64 ZQMAgoraLiveKit::changeSpeakerBy(const QString& deviceId) {
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Speaker});
}

qint64 ZQMAgoraLiveKit::changeMicophoneBy(const QString& deviceId) {
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Microphone});
}

qint64 ZQMAgoraLiveKit::changeCameraBy(const QString& deviceId) {
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Camera});
}

void ZQMAgoraLiveKit::showToast(const QString& text) {
    if (ZQMAgoraDelegate* window = delegateMath())
        window->showToast(text, 1);
}

void ZQMAgoraLiveKit::reportRtcStats(const ZQAgoraChannelStats& stats) {
    ZQAgoraLiveKit::reportRtcStats(stats);
    onMain([this, stats] {
        // Negative values are raised to 0 before the unsigned cast, which would not keep them
        // meaningful; 12.7 arrives as 12.
        if (ZQMAgoraDelegate* window = delegateMath())
            window->reportCpuUsage(quint64(qMax(0.0, stats.cpuTotalUsage)));
    });
}

void ZQMAgoraLiveKit::remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& stats) {
    ZQAgoraLiveKit::remoteAudioStats(stats);
    onMain([this, stats] {
        if (ZQMAgoraDelegate* window = delegateMath())
            window->reportNetDelay(quint64(qMax<qint64>(0, stats.networkTransportDelay)),
                                   quint64(qMax<qint64>(0, stats.audioLossRate)));
    });
}

void ZQMAgoraLiveKit::networkQuality(quint64 uid, qint64 txQuality, qint64 rxQuality) {
    ZQAgoraLiveKit::networkQuality(uid, txQuality, rxQuality);
    // Reports about other users stop here, after the base class has had them.
    if (uid != 0)
        return; // only the own link
    onMain([this, txQuality] {
        if (ZQMAgoraDelegate* window = delegateMath())
            window->reportNetworkQuality(networkQualityLevel(quint64(qMax<qint64>(0, txQuality))));
    });
}
