#pragma once

#include "ZQAgoraRtcEngineDelegate.h"
#include "ZQAgoraRtcTypes.h"
#include "platform/rtc/ZQAgoraVideoEncoderConfiguration.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class ZQAgoraRtcVideoCanvas;
class QObject;

// The Agora-style face of the program's local media engine: the calls an
// Agora adapter makes, with the engine's results (0 or more for success, a
// negative code for failure), and its reports through one delegate.
//
// The program shares one engine per process (ZQRtcSharedEngines). Ending it
// ends the engine at once; whoever still holds the object afterwards gets
// NotInitialized (-7) from every call. Calls may come from any thread; reports arrive on the
// engine's own thread (see ZQAgoraRtcEngineDelegate).
class ZQAgoraRtcEngineKit {
public:
    static QString getSdkVersion();

    // The application id is kept: the local engine has no service to present
    // it to. The engine meets the others of the process in the hub.
    ZQAgoraRtcEngineKit(std::shared_ptr<ZQRtcLocalHub> hub, const QString& appId,
                        ZQRtcLocalEngineOptions options = {});
    ~ZQAgoraRtcEngineKit();
    ZQAgoraRtcEngineKit(const ZQAgoraRtcEngineKit&) = delete;
    ZQAgoraRtcEngineKit& operator=(const ZQAgoraRtcEngineKit&) = delete;

    QString appId() const { return m_appId; }
    // Returns once no report is in progress, so that the old delegate may go.
    void setDelegate(ZQAgoraRtcEngineDelegate* delegate);
    // Clears the delegate when it is this one.
    void resignDelegate(ZQAgoraRtcEngineDelegate* delegate);
    bool isDestroyed() const;
    // Ends the engine at once. Must not be called from a report.
    void end();

    // 0 communication, 1 live broadcasting.
    int setChannelProfile(int profile);
    // 1 broadcaster, 2 audience.
    int setClientRole(int role);
    int enableDualStreamMode(bool enabled);
    // A JSON object of private parameters: "che.video.lowBitRateStreamParameter"
    // ({"width", "height", "frameRate", "bitRate"}) sets the low stream,
    // "che.audio.enable.aec" (true or false) the echo cancellation; others
    // are accepted and have no effect here.
    int setParameters(const QString& json);
    // 0 high, 1 low.
    int setRemoteDefaultVideoStreamType(int streamType);
    int setVideoEncoderConfiguration(const ZQAgoraVideoEncoderConfiguration& config);
    int enableAudioVolumeIndication(int intervalMs, int smooth);
    int setLogFile(const QString& path);
    int enableVideo();
    int disableVideo();
    int enableAudio();
    int disableAudio();
    int enableWebSdkInteroperability(bool enabled);

    // No canvas stops drawing the local picture.
    int setupLocalVideo(const ZQAgoraRtcVideoCanvas* canvas);
    int startPreview();
    int stopPreview();
    // The canvas carries the user; without a canvas nothing can be set.
    int setupRemoteVideo(const ZQAgoraRtcVideoCanvas* canvas);

    using JoinSuccess = std::function<void(const QString& channel, quint64 uid, qint64 elapsedMs)>;
    // With a success callback, it is told of the join instead of the delegate.
    // The token is the pass the media server is shown, where the engine meets
    // on one.
    int joinChannelByToken(const QString& token, const QString& channelId, const QString& info, quint64 uid,
                           JoinSuccess joinSuccess = {});
    int leaveChannel(std::function<void()> leaveChannelBlock = {});

    int enableLocalVideo(bool enabled);
    int muteLocalVideoStream(bool muted);
    int muteLocalAudioStream(bool muted);
    int muteRemoteAudioStream(quint64 uid, bool muted);
    int muteRemoteVideoStream(quint64 uid, bool muted);
    // 0 high, 1 low.
    int setRemoteVideoStream(quint64 uid, int streamType);

    QList<ZQAgoraRtcDeviceInfo> enumerateDevices(ZQAgoraMediaDeviceType type) const;
    int setDevice(ZQAgoraMediaDeviceType type, const QString& deviceId);

    int startAudioMixing(const QString& filePath, bool loopback, bool replace, int cycle);
    int setAudioMixingPosition(int positionMs);
    int getAudioMixingCurrentPosition() const;
    int getAudioMixingDuration() const;
    int pauseAudioMixing();
    int resumeAudioMixing();
    int stopAudioMixing();
    int playEffect(int soundId, const QString& filePath, int loopCount, double pitch, double pan, double gain,
                   bool publish);
    int stopEffect(int soundId);
    int stopAllEffects();
    // 0 to 400, 100 as recorded.
    int adjustRecordingSignalVolume(int volume);

    int startRecordingDeviceTest(int indicationIntervalMs);
    int stopRecordingDeviceTest();
    int startPlaybackDeviceTest(const QString& audioFileName);
    int stopPlaybackDeviceTest();
    // The view must implement ZQRtcVideoRenderTarget.
    int startCaptureDeviceTest(QObject* view);
    int stopCaptureDeviceTest();
    int enableLastmileTest();
    int disableLastmileTest();
    int startEchoTest(std::function<void()> successBlock = {});
    int stopEchoTest();

private:
    class Reporter;

    std::shared_ptr<ZQRtcLocalEngine> engine() const;

    const QString m_appId;
    mutable QMutex m_mutex; // guards the engine pointer
    std::shared_ptr<ZQRtcLocalEngine> m_engine;
    std::unique_ptr<Reporter> m_reporter;
};
