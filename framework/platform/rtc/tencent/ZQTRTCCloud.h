#pragma once

#include "ZQTRTCCloudDelegate.h"
#include "ZQTRTCTypes.h"
#include "platform/rtc/ZQTRTCVideoEncParam.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"

#include <QMutex>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QObject;

// The TRTC-style face of the program's local media engine: the calls a
// Tencent adapter makes, with results (0 for success, a negative code for
// failure), and its reports through one delegate. Users are known by the
// text of their id, rooms by number; the local engine's channel of a room is
// the room number's text.
//
// What the engine cannot decide at once comes as a report: entering answers
// 0 when the request was taken, and the outcome follows as onEnterRoom (a
// failure also as the error ZQTRTCErrRoomEnterFail). Leaving is confirmed by
// onExitRoom(0).
//
// The program shares one instance per process (ZQRtcSharedEngines). Ending
// it ends the engine at once; whoever still holds the object afterwards gets
// NotInitialized (-7) from every call. Calls may come from any thread; reports arrive on the
// engine's own thread (see ZQTRTCCloudDelegate).
class ZQTRTCCloud {
public:
    static QString getSDKVersion();
    // The picture size of a resolution code; none for a code the engine does not know.
    static std::optional<QSize> resolutionSize(qint64 resolution);

    // The engine meets the others of the process in the hub.
    explicit ZQTRTCCloud(std::shared_ptr<ZQRtcLocalHub> hub, ZQRtcLocalEngineOptions options = {});
    ~ZQTRTCCloud();
    ZQTRTCCloud(const ZQTRTCCloud&) = delete;
    ZQTRTCCloud& operator=(const ZQTRTCCloud&) = delete;

    // Returns once no report is in progress, so that the old delegate may go.
    void setDelegate(ZQTRTCCloudDelegate* delegate);
    // Clears the delegate when it is this one.
    void resignDelegate(ZQTRTCCloudDelegate* delegate);
    bool isDestroyed() const;
    // Ends the engine at once. Must not be called from a report.
    void end();

    // Refuses at once (InvalidArgument) room 0, a user id that is not the
    // decimal text of a number from 1 up, and an unknown scene; JoinRejected
    // while in a room. The application id is kept; the signature is the
    // pass the media server is shown, where the engine meets on one.
    int enterRoom(const ZQTRTCParams& params, ZQTRTCAppScene scene);
    int exitRoom();
    // What the last room entry presented.
    ZQTRTCParams params() const;

    int setVideoEncoderParam(const ZQTRTCVideoEncParam& param);
    int setNetworkQosParam(const ZQTRTCNetworkQosParam& param);
    int enableEncSmallVideoStream(bool enable, const ZQTRTCVideoEncParam& smallVideoEncParam);
    int setPriorRemoteVideoStreamType(ZQTRTCVideoStreamType type);
    int setRemoteVideoStreamType(const QString& userId, ZQTRTCVideoStreamType type);
    // Volume reports every interval (0 stops them).
    int enableAudioVolumeEvaluation(int intervalMs);

    int setLocalViewFillMode(ZQTRTCVideoFillMode mode);
    int setLocalViewMirror(bool mirror);
    // Starts the camera and draws it into the view (which implements
    // ZQRtcVideoRenderTarget; any other object, or none, draws nowhere). The
    // camera is sent while in a room until the preview stops.
    int startLocalPreview(QObject* view);
    int stopLocalPreview();
    // The microphone is sent while in a room from here on.
    int startLocalAudio();
    int stopLocalAudio();
    int muteLocalVideo(bool mute);
    int muteLocalAudio(bool mute);

    // Receives and draws the user's video into the view (none: receives it
    // and draws it nowhere), also before the user enters.
    int startRemoteView(const QString& userId, QObject* view);
    // Stops receiving and drawing the user's video.
    int stopRemoteView(const QString& userId);
    int muteRemoteAudio(const QString& userId, bool mute);

    QList<ZQTRTCMediaDeviceInfo> getCameraDevicesList() const;
    QList<ZQTRTCMediaDeviceInfo> getMicDevicesList() const;
    QList<ZQTRTCMediaDeviceInfo> getSpeakerDevicesList() const;
    // Refused, with nothing changed, for an id the machine does not list.
    int setCurrentCameraDevice(const QString& deviceId);
    int setCurrentMicDevice(const QString& deviceId);
    int setCurrentSpeakerDevice(const QString& deviceId);
    QString getCurrentCameraDevice() const;

    // Background music: played once into the own audio, heard by the others too.
    int playBGM(const QString& path);
    int setBGMPosition(int positionMs);
    // Milliseconds into the music, or a negative result when none plays.
    int getBGMPosition() const;
    // 0 to 400 percent, 100 as recorded.
    int setBGMVolume(int volume);
    int pauseBGM();
    int resumeBGM();
    int stopBGM();
    int playAudioEffect(const ZQTRTCAudioEffectParam& effect);
    int stopAudioEffect(int effectId);
    int stopAllAudioEffects();

private:
    class Reporter;

    std::shared_ptr<ZQRtcLocalEngine> engine() const;
    // The local engine's user of a user id text; none for anything but the
    // decimal text of a number from 1 up.
    static std::optional<quint64> userOf(const QString& userId);
    int setLocalAudioState();

    mutable QMutex m_mutex; // guards what follows
    std::shared_ptr<ZQRtcLocalEngine> m_engine;
    ZQTRTCParams m_params;
    ZQTRTCVideoFillMode m_fillMode = ZQTRTCVideoFillMode::Fill;
    bool m_mirror = false;
    bool m_audioStarted = false;
    bool m_audioMuted = false;
    std::unique_ptr<Reporter> m_reporter;
};
