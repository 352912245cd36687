/*
 * Carries the transport's calls over to the engine's thread. Each override wraps its arguments in
 * a function and gives it to post(), which queues it for the core under m_mutex. detach() takes
 * the same mutex and clears the pointer, after which further calls are dropped.
 */
#pragma once

#include "ZQRtcLocalEngineCore.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QMutex>
#include <functional>

// The engine as its transport reaches it: everything is queued onto the
// engine's thread, and nothing once the engine has gone.
class ZQRtcLocalEngine::Core::Link : public ZQRtcTransport::Member {
public:
    explicit Link(Core* core)
        : m_core(core) {}

    // From the engine's thread, before the core goes.
    void detach() {
        // Waits for a post() in progress; once this returns, no further call can be queued. Calls
        // queued earlier are not withdrawn here.
        QMutexLocker locker(&m_mutex);
        m_core = nullptr;
    }

    void joined() override {
        post([](Core* core) { core->transportJoined(); });
    }
    void joinFailed(int code) override {
        post([=](Core* core) { core->transportJoinFailed(code); });
    }
    void peerJoined(quint64 uid, ZQRtcTransport::PeerState state) override {
        post([=](Core* core) { core->peerJoined(uid, state); });
    }
    void peerLeft(quint64 uid, ZQRtc::OfflineReason reason) override {
        post([=](Core* core) { core->peerLeft(uid, reason); });
    }
    void peerStateChanged(quint64 uid, ZQRtcTransport::PeerState state) override {
        post([=](Core* core) { core->peerStateChanged(uid, state); });
    }
    void videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet) override {
        // The packet is captured by value, since the caller's reference need not outlive this
        // call.
        post([=](Core* core) { core->videoArrived(uid, packet); });
    }
    void audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame) override {
        post([=](Core* core) { core->audioArrived(uid, frame); });
    }
    void linkChanged(bool up) override {
        post([=](Core* core) { core->linkChanged(up); });
    }
    void failed(int code) override {
        post([=](Core* core) { core->transportFailed(code); });
    }

private:
    void post(std::function<void(Core*)> fn) {
        // Held across both the check and the queueing, so the core cannot be detached and
        // destroyed between them. The function itself runs later, without the lock.
        QMutexLocker locker(&m_mutex);
        if (!m_core)
            return;
        Core* core = m_core;
        ZQWorkerThread::postTo(core, [core, fn = std::move(fn)] { fn(core); });
    }

    QMutex m_mutex;
    Core* m_core;
};
