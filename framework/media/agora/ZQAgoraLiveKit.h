#pragma once

#include "media/livekit/ZQBaseLiveKit.h"
#include "media/livekit/ZQVideoProfileData.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineDelegate.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/threading/ZQTimerSource.h"

#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>

class ZQAgoraLogManager;
class ZQRoleSource;

// What an Agora session is made of besides its own values.
struct ZQAgoraLiveKitServices {
    ZQLiveKitQosHelper::Services qos; // its user is also the role the presets and reports ask for
    ZQNotificationCenter& notifications;
    ZQAgoraLogManager& logs;
    ZQRtcSharedEngines& engines; // whose Agora engine the session takes over
    ZQBaseLiveKitOptions options = {};
    ZQRtcLocalEngineOptions engine = {}; // used when this session makes the shared engine
    // The camera watchdogs and the microphone-silence timer.
    ZQTimerSource& timers = ZQTimerSource::system();
};

// The media interface over the Agora engine (engine type 1): the adapter of
// every room whose media line is not Tencent's, and of the device-test page.
//
// The engine reports on its own thread; every report is handed to the main
// thread as it arrives, in order, and handled there, so the session, its
// timers, its statistics helper and its owner are touched on the main thread
// only. Operations are called on the main thread.
class ZQAgoraLiveKit : public ZQBaseLiveKit, public ZQAgoraRtcEngineDelegate {
    Q_OBJECT
public:
    using Services = ZQAgoraLiveKitServices;
    using AudioTestCompletion = std::function<void(qint64 status, qint64 second)>;

    // The role is accepted and not used. The device-test page passes an
    // empty token and channel, user 0 and role 0.
    ZQAgoraLiveKit(const QString& token, const QString& channelId, quint64 myselfId, qint64 role,
                   Services services, QObject* parent = nullptr);
    ~ZQAgoraLiveKit() override;

    QString token() const { return m_token; }
    bool disableLocalVideo() const { return m_disableLocalVideo; }
    // The last video size each remote user reported, by the user id's text.
    QJsonObject videoSizeChange() const { return m_videoSizeChange; }
    // The shared engine while this session holds it.
    ZQAgoraRtcEngineKit* liveKit() const { return m_liveKit.get(); }

    // The media interface.
    QString getVersion() const override;
    void loadLiveKit(const Completion& completion) override;
    void loadLiveKit(const QString& appId, const Completion& completion) override;
    qint64 joinLiveChannel(quint64 uid) override;
    qint64 setupRemoteCanvas(QObject* canvas, quint64 uid) override;
    qint64 setAudioEnable(bool enabled) override;
    qint64 setVideoEnable(bool enabled) override;
    qint64 muteLocalStream(qint64 streamType, bool mute) override;
    qint64 muteRemoteStream(qint64 streamType, quint64 uid, bool mute) override;
    void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) override;
    qint32 setSelectedDevice(const ZQDeviceItem& device) override;
    void audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) override;
    void pasueMix() override;
    void resumeMix() override;
    void stopMix() override;
    void playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) override;
    void stopEffect(qint64 soundId) override;
    void stopAllEffects() override;
    void changeVolumeLevel(qint64 level) override;
    void changeRemoteStreamOf(quint64 uid, bool isHighLevel) override;
    qint64 restoreVideoEncoderConfigration() override;
    qint64 configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) override;
    // The canvas is a ZQAgoraRtcVideoCanvas.
    qint64 setupLocalPreview(QObject* canvas) override;

    // The adapter's own operations.
    void createEngineKit(const QString& appId);
    void setLogFile();
    qint64 reconfigureVideoEncoder(const ZQVideoProfileData& profile);
    void enableLocalVideo_Imp(bool disable);
    void setDefaultDevice();
    void enumerateDevices(ZQDeviceItem::Type type, bool async, const DevicesCompletion& completion);
    DeviceList enumerateDevicesOfType(ZQDeviceItem::Type type) const;
    static ZQAgoraMediaDeviceType agoraDeviceType(qint64 deviceType);
    // A copy with "app_room_user_id" set to the user id when that is above 0.
    static QJsonObject refineProps(const QJsonObject& props, quint64 uid);
    qint64 muteRemoteVideoStream(quint64 uid, bool mute);

    // The device-test page's tests.
    void startRecordingDevice(const std::optional<ZQDeviceItem>& device);
    void stopRecordingDevice();
    void startPlaybackDevice(const std::optional<ZQDeviceItem>& device);
    void stopPlaybackDevice();
    // The view, when given, implements ZQRtcVideoRenderTarget.
    void startCaptureDevice(const std::optional<ZQDeviceItem>& device, QObject* view);
    void stopCaptureDevice();
    void startTestNetwork();
    void stopTestNetwork();
    // The completion runs before this returns: status 1 when the echo test
    // started, 0 when not; the second value is 0.
    void startTestAudioCallBack(const AudioTestCompletion& completion);
    void stopTestAudio();

    // The sound the playback test plays.
    static QString playbackTestFile();

protected:
    qint64 leaveEngineChannel() override;
    void destroyEngine(const Completion& completion) override;

    // The engine's reports, on its thread: each goes on to the main thread.
    void didOccurWarning(qint64 warningCode) override;
    void didOccurError(qint64 errorCode) override;
    void didJoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) override;
    void didRejoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) override;
    void reportAudioVolumeIndicationOfSpeakers(const QList<ZQAgoraRtcAudioVolumeInfo>& speakers,
                                               qint64 totalVolume) override;
    void didJoinedOfUid(quint64 uid, qint64 elapsedMs) override;
    void didOfflineOfUid(quint64 uid, ZQAgoraUserOfflineReason reason) override;
    void didAudioMuted(bool muted, quint64 uid) override;
    void didVideoMuted(bool muted, quint64 uid) override;
    void didLocalVideoEnabled(bool enabled, quint64 uid) override;
    void localVideoStats(const ZQAgoraRtcLocalVideoStats& stats) override;
    void remoteVideoStats(const ZQAgoraRtcRemoteVideoStats& stats) override;
    void remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& stats) override;
    void reportRtcStats(const ZQAgoraChannelStats& stats) override;
    void networkQuality(quint64 uid, qint64 txQuality, qint64 rxQuality) override;
    void lastmileQuality(qint64 quality) override;
    void rtcEngineCameraDidReady() override;
    void rtcEngineVideoDidStop() override;
    void rtcEngineConnectionDidInterrupted() override;
    void rtcEngineConnectionDidLost() override;
    void rtcEngineConnectionDidBanned() override;
    void didOccurStreamMessageErrorFromUid(quint64 uid, qint64 streamId, qint64 error, qint64 missed,
                                           qint64 cached) override;
    void didAudioRouteChanged() override;
    void videoSizeChangedOfUid(quint64 uid, QSize size, qint64 rotation) override;

    // Runs the handling of a report on the main thread, after the reports
    // that came before it; dropped when the session has gone by then.
    void onMain(std::function<void()> handling);
    const ZQRoleSource& user() const { return m_user; }

private:
    void handleError(qint64 code);

    std::shared_ptr<ZQAgoraRtcEngineKit> m_liveKit;
    QString m_token;
    QJsonObject m_videoSizeChange;
    bool m_disableLocalVideo = false;
    const ZQRoleSource& m_user;
    ZQAgoraLogManager& m_logs;
    ZQRtcSharedEngines& m_engines;
    ZQRtcLocalEngineOptions m_engineOptions;
};
