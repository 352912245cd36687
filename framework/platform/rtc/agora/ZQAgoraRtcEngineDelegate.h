#pragma once

#include "ZQAgoraRtcTypes.h"

#include <QList>
#include <QSize>
#include <QString>

// What the Agora-style engine reports. Every report is optional, and every
// one arrives on the engine's own thread, never on the main thread. A
// delegate must not wait for the main thread in a report: the main thread may
// be waiting for the engine.
class ZQAgoraRtcEngineDelegate {
public:
    virtual ~ZQAgoraRtcEngineDelegate() = default;

    virtual void didOccurWarning(qint64 warningCode) { Q_UNUSED(warningCode) }
    virtual void didOccurError(qint64 errorCode) { Q_UNUSED(errorCode) }
    virtual void didJoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) {
        Q_UNUSED(channel)
        Q_UNUSED(uid)
        Q_UNUSED(elapsedMs)
    }
    virtual void didRejoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) {
        Q_UNUSED(channel)
        Q_UNUSED(uid)
        Q_UNUSED(elapsedMs)
    }
    virtual void reportAudioVolumeIndicationOfSpeakers(const QList<ZQAgoraRtcAudioVolumeInfo>& speakers,
                                                       qint64 totalVolume) {
        Q_UNUSED(speakers)
        Q_UNUSED(totalVolume)
    }
    virtual void didJoinedOfUid(quint64 uid, qint64 elapsedMs) {
        Q_UNUSED(uid)
        Q_UNUSED(elapsedMs)
    }
    virtual void didOfflineOfUid(quint64 uid, ZQAgoraUserOfflineReason reason) {
        Q_UNUSED(uid)
        Q_UNUSED(reason)
    }
    virtual void didAudioMuted(bool muted, quint64 uid) {
        Q_UNUSED(muted)
        Q_UNUSED(uid)
    }
    virtual void didVideoMuted(bool muted, quint64 uid) {
        Q_UNUSED(muted)
        Q_UNUSED(uid)
    }
    // A remote user's camera capture went on or off.
    virtual void didLocalVideoEnabled(bool enabled, quint64 uid) {
        Q_UNUSED(enabled)
        Q_UNUSED(uid)
    }
    virtual void localVideoStats(const ZQAgoraRtcLocalVideoStats& stats) { Q_UNUSED(stats) }
    virtual void remoteVideoStats(const ZQAgoraRtcRemoteVideoStats& stats) { Q_UNUSED(stats) }
    virtual void remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& stats) { Q_UNUSED(stats) }
    virtual void reportRtcStats(const ZQAgoraChannelStats& stats) { Q_UNUSED(stats) }
    // Qualities 0 unknown, 1 excellent ... 6 down; uid 0 is the own link.
    virtual void networkQuality(quint64 uid, qint64 txQuality, qint64 rxQuality) {
        Q_UNUSED(uid)
        Q_UNUSED(txQuality)
        Q_UNUSED(rxQuality)
    }
    virtual void lastmileQuality(qint64 quality) { Q_UNUSED(quality) }
    virtual void rtcEngineCameraDidReady() {}
    virtual void rtcEngineVideoDidStop() {}
    virtual void rtcEngineConnectionDidInterrupted() {}
    virtual void rtcEngineConnectionDidLost() {}
    virtual void rtcEngineConnectionDidBanned() {}
    virtual void didOccurStreamMessageErrorFromUid(quint64 uid, qint64 streamId, qint64 error, qint64 missed,
                                                   qint64 cached) {
        Q_UNUSED(uid)
        Q_UNUSED(streamId)
        Q_UNUSED(error)
        Q_UNUSED(missed)
        Q_UNUSED(cached)
    }
    // The machine's audio devices changed.
    virtual void didAudioRouteChanged() {}
    virtual void videoSizeChangedOfUid(quint64 uid, QSize size, qint64 rotation) {
        Q_UNUSED(uid)
        Q_UNUSED(size)
        Q_UNUSED(rotation)
    }
};
