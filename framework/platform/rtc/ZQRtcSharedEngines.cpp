/*
 * Makes each vendor's engine on first request, on top of one common hub, and hands out shared
 * ownership of it. Destroying takes the engine out of its slot and ends it even if callers still
 * hold it; the next request makes another.
 */
#include "ZQRtcSharedEngines.h"

#include <QMutexLocker>
#include <utility>

ZQRtcSharedEngines::ZQRtcSharedEngines()
    : m_hub(std::make_shared<ZQRtcLocalHub>()) {}

std::shared_ptr<ZQAgoraRtcEngineKit>
ZQRtcSharedEngines::sharedEngineWithAppId(const QString& appId, ZQAgoraRtcEngineDelegate* delegate,
                                          ZQRtcLocalEngineOptions options) {
    QMutexLocker locker(&m_mutex);
    if (!m_agora)
        m_agora = std::make_shared<ZQAgoraRtcEngineKit>(m_hub, appId, options);
    m_agora->setDelegate(delegate);
    return m_agora;
}

void ZQRtcSharedEngines::destroyAgoraEngine() {
    // Taken out under the lock but ended after it, so that end never runs while the mutex is held
    // and other callers are not kept waiting.
    std::shared_ptr<ZQAgoraRtcEngineKit> ended;
    {
        QMutexLocker locker(&m_mutex);
        ended = std::exchange(m_agora, nullptr);
    }
    if (ended)
        ended->end();
}

std::shared_ptr<ZQTRTCCloud> ZQRtcSharedEngines::sharedTRTCCloud(ZQRtcLocalEngineOptions options) {
    QMutexLocker locker(&m_mutex);
    if (!m_trtc)
        m_trtc = std::make_shared<ZQTRTCCloud>(m_hub, options);
    return m_trtc;
}

void ZQRtcSharedEngines::destroyTRTCCloud() {
    std::shared_ptr<ZQTRTCCloud> ended;
    {
        QMutexLocker locker(&m_mutex);
        ended = std::exchange(m_trtc, nullptr);
    }
    if (ended)
        ended->end();
}
