#pragma once

#include "ZQTencentRtcKit.h"
#include "media/livekit/ZQMAgoraProtocol.h"

// The Tencent session of the native classroom: it also reports the processor
// use, the round-trip delay and downlink loss, and the own link's quality to
// the classroom window, on the main thread.
class ZQMTencentRtcKit : public ZQTencentRtcKit, public ZQMAgoraProtocol {
    Q_OBJECT
public:
    using ZQTencentRtcKit::ZQTencentRtcKit;

    qint64 changeSpeakerBy(const QString& deviceId) override;
    qint64 changeMicophoneBy(const QString& deviceId) override;
    qint64 changeCameraBy(const QString& deviceId) override;
    // Shows the text over the window at level 1.
    void showToast(const QString& text);

protected:
    void onStatistics(const ZQTRTCStatistics& statistics) override;
    void onNetworkQuality(const ZQTRTCQualityInfo& localQuality,
                          const QList<ZQTRTCQualityInfo>& remoteQuality) override;
};
