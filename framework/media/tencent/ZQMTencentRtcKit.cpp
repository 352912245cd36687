/*
 * Adds the classroom window to the Tencent session: device changes by id go through the base's
 * selection, and two engine reports are handled by the base first and then passed on. The window
 * is fetched anew through delegateMath inside each main-thread handler, so a report that finds
 * none is dropped.
 */
#include "ZQMTencentRtcKit.h"

qint64 ZQMTencentRtcKit::changeSpeakerBy(const QString& deviceId) {
    // The name stays empty because the selection reads only the id and the kind.
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Speaker});
}

qint64 ZQMTencentRtcKit::changeMicophoneBy(const QString& deviceId) {
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Microphone});
}

qint64 ZQMTencentRtcKit::changeCameraBy(const QString& deviceId) {
    return setSelectedDevice(ZQDeviceItem{deviceId, QString(), ZQDeviceItem::Camera});
}

void ZQMTencentRtcKit::showToast(const QString& text) {
    if (ZQMAgoraDelegate* window = delegateMath())
        window->showToast(text, 1);
}

void ZQMTencentRtcKit::onStatistics(const ZQTRTCStatistics& statistics) {
    ZQTencentRtcKit::onStatistics(statistics);
    onMain([this, statistics] {
        if (ZQMAgoraDelegate* window = delegateMath()) {
            window->reportCpuUsage(statistics.systemCpu);
            window->reportNetDelay(statistics.rtt, statistics.downLoss);
        }
    });
}

void ZQMTencentRtcKit::onNetworkQuality(const ZQTRTCQualityInfo& localQuality,
                                        const QList<ZQTRTCQualityInfo>& remoteQuality) {
    ZQTencentRtcKit::onNetworkQuality(localQuality, remoteQuality);
    if (!localQuality.userId.isEmpty())
        return; // only the own link
    onMain([this, quality = localQuality.quality] {
        // A negative quality counts as 0, since the unsigned conversion would turn -1 into a huge
        // number.
        if (ZQMAgoraDelegate* window = delegateMath())
            window->reportNetworkQuality(networkQualityLevel(quint64(qMax<qint64>(0, quality))));
    });
}
