#pragma once

#include "ZQRtcLocalTypes.h"
#include "platform/rtc/ZQRtcVideoRenderTarget.h"
#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <QString>
#include <memory>

class ZQRtcLocalHub;
class ZQWorkerThread;

struct ZQRtcLocalEngineOptions {
    int statsIntervalMs = 2000;   // statistics, network quality and last-mile reports
    int connectionLostMs = 10000; // a cut connection is given up after this
    int echoRecordMs = 10000;     // the echo test records this long, then plays it back
};

// The program's own real-time media engine. It joins channels through a
// transport (ZQRtcTransport): the hub it was given when the settings name no
// media server, else the media server they name. The engines of one channel
// see each other join, leave and mute, and receive each other's pictures and
// sound; each plays the others' sound, mixed, on its speaker.
// Its camera is a real one through Qt Multimedia when the machine has one,
// else the test pattern; its microphone and speaker are the machine's, where
// there are any. Mixing audio and effects are decoded by Qt Multimedia and
// played out by the engine's audio clock. Every figure it reports (levels,
// frame and bit rates, delays, losses, processor use) is measured on what it
// actually produced, sent and received.
//
// The engine works on a thread of its own. Its operations may be called from
// any thread and return when done there; its reports reach the observer on
// the engine's thread, never on the main thread, as a vendor engine's do.
// Views get their pictures on the main thread.
class ZQRtcLocalEngine {
public:
    using Options = ZQRtcLocalEngineOptions;

    // What the engine reports, on its own thread. Every report is optional.
    // An observer must not wait for the main thread here: the main thread may
    // be waiting for the engine.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void onJoinedChannel(const QString& channel, quint64 uid, int elapsedMs) {
            Q_UNUSED(channel)
            Q_UNUSED(uid)
            Q_UNUSED(elapsedMs)
        }
        // The own connection is back after it was cut.
        virtual void onRejoinedChannel(const QString& channel, quint64 uid, int elapsedMs) {
            Q_UNUSED(channel)
            Q_UNUSED(uid)
            Q_UNUSED(elapsedMs)
        }
        virtual void onLeftChannel() {}
        virtual void onRemoteJoined(quint64 uid, int elapsedMs) {
            Q_UNUSED(uid)
            Q_UNUSED(elapsedMs)
        }
        virtual void onRemoteOffline(quint64 uid, ZQRtc::OfflineReason reason) {
            Q_UNUSED(uid)
            Q_UNUSED(reason)
        }
        virtual void onRemoteAudioMuted(quint64 uid, bool muted) {
            Q_UNUSED(uid)
            Q_UNUSED(muted)
        }
        virtual void onRemoteVideoMuted(quint64 uid, bool muted) {
            Q_UNUSED(uid)
            Q_UNUSED(muted)
        }
        virtual void onRemoteVideoEnabled(quint64 uid, bool enabled) {
            Q_UNUSED(uid)
            Q_UNUSED(enabled)
        }
        // The own entry (uid 0) first, then each remote user heard in the period.
        virtual void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int totalVolume) {
            Q_UNUSED(speakers)
            Q_UNUSED(totalVolume)
        }
        virtual void onLocalVideoStats(const ZQRtc::LocalVideoStats& stats) { Q_UNUSED(stats) }
        virtual void onRemoteVideoStats(const ZQRtc::RemoteVideoStats& stats) { Q_UNUSED(stats) }
        virtual void onRemoteAudioStats(const ZQRtc::RemoteAudioStats& stats) { Q_UNUSED(stats) }
        virtual void onChannelStats(const ZQRtc::ChannelStats& stats) { Q_UNUSED(stats) }
        // Qualities 1 (excellent) to 6 (down); uid 0 is the own link.
        virtual void onNetworkQuality(quint64 uid, int txQuality, int rxQuality) {
            Q_UNUSED(uid)
            Q_UNUSED(txQuality)
            Q_UNUSED(rxQuality)
        }
        // The statistics and network qualities of one period are all told:
        // they come in one go, channel first, then the own video, the remote
        // videos and audios, the own link and the remote links.
        virtual void onStatsReported() {}
        virtual void onLastmileQuality(int quality) { Q_UNUSED(quality) }
        // The first picture of the camera since its capture started.
        virtual void onCameraReady() {}
        virtual void onLocalVideoStopped() {}
        virtual void onVideoSizeChanged(quint64 uid, QSize size, int rotation) {
            Q_UNUSED(uid)
            Q_UNUSED(size)
            Q_UNUSED(rotation)
        }
        virtual void onConnectionInterrupted() {}
        virtual void onConnectionLost() {}
        virtual void onError(int code) { Q_UNUSED(code) }
        virtual void onWarning(int code) { Q_UNUSED(code) }
        virtual void onAudioDevicesChanged() {}
    };

    // The engines of one process meet in one hub; the engine's timers come
    // from the source given and run on its thread.
    explicit ZQRtcLocalEngine(std::shared_ptr<ZQRtcLocalHub> hub, ZQRtcLocalEngineOptions options = {},
                              ZQTimerSource& timers = ZQTimerSource::system());
    // Leaves the channel, stops every device and ends the engine's thread.
    // Must not be called from one of the engine's reports.
    ~ZQRtcLocalEngine();
    ZQRtcLocalEngine(const ZQRtcLocalEngine&) = delete;
    ZQRtcLocalEngine& operator=(const ZQRtcLocalEngine&) = delete;

    static QString version();

    // Returns once no report is in progress, so that the old observer may go.
    void setObserver(Observer* observer);

    // Video and audio as a whole; video starts off, audio on.
    int enableVideo(bool enabled);
    int enableAudio(bool enabled);
    // The camera capture (on by default).
    int enableLocalVideo(bool enabled);
    int enableDualStream(bool enabled);
    int setVideoEncoding(const ZQRtc::VideoEncoding& encoding);
    int setLowStreamEncoding(const ZQRtc::VideoEncoding& encoding);
    int setRemoteDefaultStream(ZQRtc::StreamType stream);

    // An empty view stops drawing the local picture.
    int setLocalView(const ZQRtcVideoRenderRef& view, ZQRtcVideoRenderTarget::RenderMode mode, bool mirror);
    int startPreview();
    int stopPreview();
    // A remote user's view, also before the user joins; an empty view stops
    // drawing the user. User id 0 is refused.
    int setRemoteView(quint64 uid, const ZQRtcVideoRenderRef& view, ZQRtcVideoRenderTarget::RenderMode mode);
    int setRemoteStream(quint64 uid, ZQRtc::StreamType stream);

    // Refused while in a channel. The outcome is reported: joined, or the
    // error JoinTimedOut when the channel holds the user id already or the
    // media server does not admit the user. A credential of the access goes
    // to the media server in place of the settings' token.
    int join(const QString& channel, quint64 uid, const ZQRtc::ChannelAccess& access = {});
    int leave();
    bool isJoined() const;
    QString channel() const;
    quint64 uid() const;

    int muteLocalAudio(bool muted);
    int muteLocalVideo(bool muted);
    // Stops or resumes receiving a user the engine knows of (one that has
    // been in the channel or has a view); other ids are refused.
    int muteRemoteAudio(quint64 uid, bool muted);
    int muteRemoteVideo(quint64 uid, bool muted);

    // Volume reports every interval (0 stops them), each level the mean of
    // the last `smooth` periods' peaks.
    int enableVolumeIndication(int intervalMs, int smooth);
    // 0 to 400, 100 as recorded.
    int setRecordingVolume(int volume);
    // How loud the others are played: 0 to 400 percent, 100 as received.
    int setPlaybackVolume(int volume);
    // Whether the echo of what the speaker plays is taken out of the voice
    // sent (on by default). Noise suppression and level control stay on.
    int setEchoCancellation(bool enabled);

    QList<ZQRtc::Device> devices(ZQRtc::DeviceKind kind) const;
    // Refused, with nothing changed, for an id the machine does not list.
    int setDevice(ZQRtc::DeviceKind kind, const QString& id);
    QString currentDevice(ZQRtc::DeviceKind kind) const;

    // Plays a file into the own audio: heard by the others too unless
    // loopback, with the microphone unless replace, `cycles` times (negative:
    // forever).
    int startMixing(const QString& file, bool loopback, bool replace, int cycles);
    int setMixingPosition(int positionMs);
    int mixingPosition() const; // milliseconds, or a negative result
    int mixingDuration() const;
    int pauseMixing();
    int resumeMixing();
    // 0 to 400 percent, 100 as recorded; kept for the files mixed later too.
    int setMixingVolume(int volume);
    int stopMixing();
    // Plays an effect once and then `loops` more times (negative: forever);
    // gain in percent.
    int playEffect(int soundId, const QString& file, int loops, double gain, bool publish);
    int stopEffect(int soundId);
    int stopAllEffects();

    // Device tests, outside a channel.
    int startRecordingTest(int intervalMs);
    int stopRecordingTest();
    int startPlaybackTest(const QString& file);
    int stopPlaybackTest();
    int startCaptureTest(const ZQRtcVideoRenderRef& view);
    int stopCaptureTest();
    int setLastmileTest(bool enabled);
    int startEchoTest();
    int stopEchoTest();

    // The engine writes its own log lines to the file.
    int setLogFile(const QString& path);

private:
    class Core;

    std::unique_ptr<ZQWorkerThread> m_thread;
    Core* m_core;
};
