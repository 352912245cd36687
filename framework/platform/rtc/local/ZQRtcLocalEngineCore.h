#pragma once

#include "ZQRtcLocalDevices.h"
#include "ZQRtcLocalEngine.h"
#include "ZQRtcPlayoutQueue.h"
#include "ZQRtcTransport.h"
#include "platform/threading/ZQTimer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <deque>
#include <functional>
#include <optional>

class ZQRtcAudioClip;
class ZQRtcCameraSource;
class ZQRtcMicrophoneSource;
class ZQRtcSpeakerSink;

// The engine's state and work, on the engine's thread. Its sources follow
// its sections: set-up and reports with the modules, the channel, devices,
// what runs, audio, device tests and statistics.
class ZQRtcLocalEngine::Core : public QObject {
public:
    using RenderMode = ZQRtcVideoRenderTarget::RenderMode;

    // Made on the engine's thread, where its timers run.
    Core(std::shared_ptr<ZQRtcLocalHub> hub, ZQRtcLocalEngineOptions options, ZQTimerSource& timers);
    ~Core() override;

    // Any thread: a report in progress holds the observer under the lock.
    void setObserver(Observer* observer);
    // Ends everything before the thread ends.
    void shutdown();

    int enableVideo(bool enabled);
    int enableAudio(bool enabled);
    int enableLocalVideo(bool enabled);
    int enableDualStream(bool enabled);
    int setVideoEncoding(const ZQRtc::VideoEncoding& encoding);
    int setLowStreamEncoding(const ZQRtc::VideoEncoding& encoding);
    int setRemoteDefaultStream(ZQRtc::StreamType stream);
    int setLocalView(const ZQRtcVideoRenderRef& view, RenderMode mode, bool mirror);
    int setPreview(bool on);
    int setRemoteView(quint64 uid, const ZQRtcVideoRenderRef& view, RenderMode mode);
    int setRemoteStream(quint64 uid, ZQRtc::StreamType stream);
    int join(const QString& channel, quint64 uid, const ZQRtc::ChannelAccess& access);
    int leave();
    bool isJoined() const { return m_joined; }
    QString channel() const { return m_channel; }
    quint64 uid() const { return m_uid; }
    int muteLocalAudio(bool muted);
    int muteLocalVideo(bool muted);
    int muteRemote(quint64 uid, bool audio, bool muted);
    int setPlaybackVolume(int volume);
    int enableVolumeIndication(int intervalMs, int smooth);
    int setRecordingVolume(int volume);
    int setEchoCancellation(bool enabled);
    int setDevice(ZQRtc::DeviceKind kind, const QString& id);
    QString currentDevice(ZQRtc::DeviceKind kind) const;
    int startMixing(const QString& file, bool loopback, bool replace, int cycles);
    int setMixingPosition(int positionMs);
    int mixingPosition() const;
    int mixingDuration() const;
    int setMixingPaused(bool paused);
    int setMixingVolume(int volume);
    int stopMixing();
    int playEffect(int soundId, const QString& file, int loops, double gain, bool publish);
    int stopEffect(int soundId);
    int stopAllEffects();
    int startRecordingTest(int intervalMs);
    int stopRecordingTest();
    int startPlaybackTest(const QString& file);
    int stopPlaybackTest();
    int setCaptureTest(const ZQRtcVideoRenderRef& view);
    int setLastmileTest(bool enabled);
    int startEchoTest();
    int stopEchoTest();
    int setLogFile(const QString& path);

private:
    class Link;

    struct Remote {
        bool present = false;
        ZQRtcTransport::PeerState state;
        ZQRtcVideoRenderRef view;
        RenderMode mode = ZQRtcVideoRenderTarget::Hidden;
        bool audioMutedByMe = false;
        bool videoMutedByMe = false;
        std::optional<ZQRtc::StreamType> stream;
        QSize size;
        int windowLevel = 0;
        // Frames received and not yet played.
        ZQRtcPlayoutQueue sound;
        // Over the statistics period.
        qint64 videoBytes = 0;
        int videoFrames = 0;
        int audioPackets = 0;
        qint64 bytes = 0;
        qint64 delaySum = 0;
        int delayCount = 0;
    };
    struct Effect {
        ZQRtcAudioClip* clip = nullptr;
        double gain = 1.0;
        bool publish = false;
    };

    // From the transport, queued onto this thread.
    void transportJoined();
    void transportJoinFailed(int code);
    void transportFailed(int code);
    void peerJoined(quint64 uid, ZQRtcTransport::PeerState state);
    void peerLeft(quint64 uid, ZQRtc::OfflineReason reason);
    void peerStateChanged(quint64 uid, ZQRtcTransport::PeerState state);
    void videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet);
    void audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame);
    void linkChanged(bool up);
    // A link cut for longer than the options allow: the others are gone.
    void loseConnection();

    // The transport the settings name, or null with the reason logged. The
    // credential, when there is one, is the token it presents.
    std::unique_ptr<ZQRtcTransport> makeTransport(const QString& credential);
    // Tells the transport what this engine takes of the user.
    void applyReceive(quint64 uid);
    void applyEncoding();
    void endChannel();

    void report(const std::function<void(Observer&)>& call);
    // Reports after the current operation has returned, as an engine's
    // outcome follows its call.
    void reportLater(std::function<void(Observer&)> call);
    void log(const QString& line);

    // Starts and stops what the current state needs.
    void update();
    bool captureWanted() const;
    bool audioWanted() const;
    void openCamera();
    void openMicrophone();
    void closeMicrophone();
    void openSpeaker();
    void captureTick();
    void audioTick();
    // One frame of the engine's sound: read, mixed, played and sent.
    void audioFrame();
    // Plays one frame of each remote user heard, at the playback volume.
    void mixRemotes(QVector<qint16>& played);
    void indicationTick();
    void statsTick();
    int statsIntervalMs() const { return qMax(10, m_options.statsIntervalMs); }
    void publishState();
    void render(const ZQRtcVideoRenderRef& view, const ZQRtcVideoFrame& frame, RenderMode mode);
    ZQRtcAudioClip* makeClip(const QString& file, int plays);
    int quality(qint64 delayMs, int lossPercent) const;
    double cpuUsage();

    ZQRtcLocalEngineOptions m_options;
    // Where the in-process channel's engines meet.
    std::shared_ptr<ZQRtcLocalHub> m_hub;
    QMutex m_observerMutex;
    Observer* m_observer = nullptr;
    std::shared_ptr<Link> m_link;
    std::unique_ptr<ZQRtcTransport> m_transport;
    QFile m_log;

    // Modules and settings.
    bool m_videoEnabled = false;
    bool m_audioEnabled = true;
    bool m_localVideoEnabled = true;
    bool m_dualStream = false;
    ZQRtc::VideoEncoding m_encoding;
    ZQRtc::VideoEncoding m_lowEncoding{QSize(160, 120), 15, 65};
    ZQRtc::StreamType m_remoteDefault = ZQRtc::StreamType::High;
    int m_recordingVolume = 100;
    int m_indicationMs = 0;
    int m_smooth = 1;
    QHash<int, QString> m_devices; // chosen device ids by kind

    // Channel.
    QString m_channel;
    quint64 m_uid = 0;
    bool m_joined = false;    // in the channel or entering it
    bool m_confirmed = false; // the transport has taken the user
    bool m_linkUp = true;
    bool m_lost = false;
    QElapsedTimer m_joinedFor;
    ZQTimer m_lostTimer;
    bool m_audioMuted = false;
    bool m_videoMuted = false;
    QHash<quint64, Remote> m_remotes;

    // Video.
    ZQRtcVideoRenderRef m_localView;
    RenderMode m_localMode = ZQRtcVideoRenderTarget::Hidden;
    bool m_mirror = false;
    bool m_previewing = false;
    ZQRtcVideoRenderRef m_captureTestView;
    ZQTimer m_captureTimer;
    ZQRtcCameraSource* m_camera = nullptr;
    bool m_capturing = false;
    bool m_cameraReady = false;
    qint64 m_frameIndex = 0;
    qint64 m_sentBytes = 0; // high stream, this period
    int m_sentFrames = 0;   // high stream, this period

    // Audio.
    ZQTimer m_audioTimer;
    // Frames made since the audio clock started.
    QElapsedTimer m_audioClock;
    qint64 m_audioFrames = 0;
    ZQRtcMicrophoneSource* m_microphone = nullptr;
    ZQRtcSpeakerSink* m_speaker = nullptr;
    ZQRtcAudioClip* m_mixing = nullptr;
    bool m_mixingLoopback = false;
    bool m_mixingReplace = false;
    int m_mixingVolume = 100;
    int m_playbackVolume = 100;
    ZQRtcVoiceProcessing m_processing;
    QHash<int, Effect> m_effects;
    ZQRtcAudioClip* m_playbackTest = nullptr;
    bool m_recordingTest = false;
    int m_recordingTestMs = 0;
    enum class Echo { Off, Recording, Playing } m_echo = Echo::Off;
    QVector<qint16> m_echoSamples;
    qint64 m_echoPlayed = 0;
    int m_windowLevel = 0;
    std::deque<int> m_levelHistory;
    ZQTimer m_indicationTimer;

    // Statistics.
    ZQTimer m_statsTimer;
    bool m_lastmileTest = false;
    qint64 m_statsDueAt = 0;
    qint64 m_lastLateness = 0;
    quint64 m_txBytes = 0;
    quint64 m_rxBytes = 0;
    quint64 m_cpuTotal = 0;
    quint64 m_cpuIdle = 0;
};
