#pragma once

#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "platform/rtc/tencent/ZQTRTCCloud.h"

#include <QMutex>
#include <memory>

// The media engines of the process: the hub where its local engines meet,
// and the one shared engine of each vendor face. A session that loads a face
// takes over its shared engine, which the first such session makes with its
// options; ending it lets the next one make a new engine. Thread-safe.
class ZQRtcSharedEngines {
public:
    ZQRtcSharedEngines();
    ZQRtcSharedEngines(const ZQRtcSharedEngines&) = delete;
    ZQRtcSharedEngines& operator=(const ZQRtcSharedEngines&) = delete;

    // Every local engine of the process is made with it.
    const std::shared_ptr<ZQRtcLocalHub>& hub() const { return m_hub; }

    // The Agora face's engine with the delegate set; the application id and
    // the options count only when the call makes it.
    std::shared_ptr<ZQAgoraRtcEngineKit> sharedEngineWithAppId(const QString& appId,
                                                               ZQAgoraRtcEngineDelegate* delegate,
                                                               ZQRtcLocalEngineOptions options = {});
    // Must not be called from a report.
    void destroyAgoraEngine();

    // The TRTC face's instance; the options count only when the call makes it.
    std::shared_ptr<ZQTRTCCloud> sharedTRTCCloud(ZQRtcLocalEngineOptions options = {});
    // Must not be called from a report.
    void destroyTRTCCloud();

private:
    const std::shared_ptr<ZQRtcLocalHub> m_hub;
    QMutex m_mutex; // guards the faces
    std::shared_ptr<ZQAgoraRtcEngineKit> m_agora;
    std::shared_ptr<ZQTRTCCloud> m_trtc;
};
