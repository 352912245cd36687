#pragma once

#include "ZQAgoraLiveKit.h"
#include "media/livekit/ZQMAgoraProtocol.h"

// The Agora session of the native classroom: it also reports the processor
// use, the delay and loss of the remote audio and the own link's quality to
// the classroom window, on the main thread.
class ZQMAgoraLiveKit : public ZQAgoraLiveKit, public ZQMAgoraProtocol {
    Q_OBJECT
public:
    using ZQAgoraLiveKit::ZQAgoraLiveKit;

    qint64 changeSpeakerBy(const QString& deviceId) override;
    qint64 changeMicophoneBy(const QString& deviceId) override;
    qint64 changeCameraBy(const QString& deviceId) override;
    // Shows the text over the window at level 1.
    void showToast(const QString& text);

protected:
    void reportRtcStats(const ZQAgoraChannelStats& stats) override;
    void remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& stats) override;
    void networkQuality(quint64 uid, qint64 txQuality, qint64 rxQuality) override;
};
