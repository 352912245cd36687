#pragma once

#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/threading/ZQMainThread.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <utility>

// Everything a local engine reported, in order, from whichever thread it
// came, as lines such as "joined 7" or "user offline 9 1", with the volume
// reports, the video statistics and the own link's quality beside them.
class EngineEvents : public ZQRtcLocalEngine::Observer {
public:
    void onJoinedChannel(const QString&, quint64 uid, int) override {
        add(QStringLiteral("joined %1").arg(uid));
    }
    void onRejoinedChannel(const QString&, quint64 uid, int) override {
        add(QStringLiteral("rejoined %1").arg(uid));
    }
    void onRemoteJoined(quint64 uid, int) override { add(QStringLiteral("user joined %1").arg(uid)); }
    void onRemoteOffline(quint64 uid, ZQRtc::OfflineReason reason) override {
        add(QStringLiteral("user offline %1 %2").arg(uid).arg(int(reason)));
    }
    void onRemoteAudioMuted(quint64 uid, bool muted) override {
        add(QStringLiteral("audio muted %1 %2").arg(uid).arg(muted));
    }
    void onRemoteVideoMuted(quint64 uid, bool muted) override {
        add(QStringLiteral("video muted %1 %2").arg(uid).arg(muted));
    }
    void onRemoteVideoEnabled(quint64 uid, bool enabled) override {
        add(QStringLiteral("video enabled %1 %2").arg(uid).arg(enabled));
    }
    void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int) override {
        QMutexLocker locker(&m_mutex);
        m_levels.clear();
        for (const ZQRtc::Speaker& s : speakers)
            m_levels.insert(s.uid, s.volume);
        noteThread();
    }
    void onLocalVideoStats(const ZQRtc::LocalVideoStats& stats) override {
        QMutexLocker locker(&m_mutex);
        m_localVideo.append(stats);
    }
    void onRemoteVideoStats(const ZQRtc::RemoteVideoStats& stats) override {
        QMutexLocker locker(&m_mutex);
        m_remoteVideo.append(stats);
    }
    void onCameraReady() override { add(QStringLiteral("camera ready")); }
    void onConnectionInterrupted() override { add(QStringLiteral("interrupted")); }
    void onConnectionLost() override { add(QStringLiteral("lost")); }
    void onNetworkQuality(quint64 uid, int tx, int rx) override {
        QMutexLocker locker(&m_mutex);
        if (uid == 0)
            m_ownQuality = {tx, rx};
    }
    void onError(int code) override { add(QStringLiteral("error %1").arg(code)); }
    void onWarning(int code) override { add(QStringLiteral("warning %1").arg(code)); }

    QStringList all() const {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    bool has(const QString& event) const { return all().contains(event); }
    int count(const QString& event) const { return int(all().count(event)); }
    // The events that start with the word ("rejoined" for every user's).
    int countOf(const QString& word) const {
        return int(all().filter(QRegularExpression(QStringLiteral("^%1( |$)").arg(word))).size());
    }
    QStringList errors() const { return all().filter(QRegularExpression(QStringLiteral("^error "))); }
    bool waitFor(const QString& event, int times = 1, int timeoutMs = 20000) const {
        return TestSupport::waitFor([&] { return count(event) >= times; }, timeoutMs);
    }
    // The level of a user in the latest volume report; -1 when not listed.
    int levelOf(quint64 uid) const {
        QMutexLocker locker(&m_mutex);
        return m_levels.value(uid, -1);
    }
    QList<ZQRtc::LocalVideoStats> localVideoStats() const {
        QMutexLocker locker(&m_mutex);
        return m_localVideo;
    }
    QList<ZQRtc::RemoteVideoStats> remoteVideoStats() const {
        QMutexLocker locker(&m_mutex);
        return m_remoteVideo;
    }
    // The latest remote video statistics; empty ones before any report.
    ZQRtc::RemoteVideoStats video() const {
        QMutexLocker locker(&m_mutex);
        return m_remoteVideo.isEmpty() ? ZQRtc::RemoteVideoStats() : m_remoteVideo.last();
    }
    // The own link's latest send and receive quality; 0 before any report.
    std::pair<int, int> lastOwnQuality() const {
        QMutexLocker locker(&m_mutex);
        return m_ownQuality;
    }
    // Every event and volume report so far came off the main thread.
    bool offMain() const { return m_offMain; }

private:
    void add(const QString& event) {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
        noteThread();
    }
    void noteThread() { m_offMain = m_offMain && !ZQMainThread::isMainThread(); }

    mutable QMutex m_mutex;
    QStringList m_events;
    QHash<quint64, int> m_levels;
    QList<ZQRtc::LocalVideoStats> m_localVideo;
    QList<ZQRtc::RemoteVideoStats> m_remoteVideo;
    std::pair<int, int> m_ownQuality{0, 0};
    std::atomic<bool> m_offMain = true;
};
