#pragma once

#include "media/livekit/ZQBaseLiveKit.h"
#include "media/livekit/ZQVideoProfileData.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/rtc/tencent/ZQTRTCCloud.h"
#include "platform/rtc/tencent/ZQTRTCCloudDelegate.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class ZQRoleSource;

// What a Tencent session is made of besides its own values.
struct ZQTencentRtcKitServices {
    ZQLiveKitQosHelper::Services qos; // its user is also the role the presets and reports ask for
    ZQNotificationCenter& notifications;
    ZQRtcSharedEngines& engines; // whose TRTC instance the session takes over
    ZQBaseLiveKitOptions options = {};
    ZQRtcLocalEngineOptions engine = {}; // used when this session makes the shared engine
    // The camera watchdogs and the microphone-silence timer.
    ZQTimerSource& timers = ZQTimerSource::system();
};

// The media interface over the TRTC engine (engine type 2): the adapter of
// every room whose media line is Tencent's. The room is entered with the
// line's signature, the own user id's text and the channel's number.
//
// The channel, mute and canvas operations answer 0 and the encoder
// operations 1 whatever the engine does; failures reach the owner as events.
// Joining answers 0 only when the engine took the entry request; a channel
// that is not a room number (1 to 4294967295) or a session without engine is
// refused at once with a negative code. An entry that fails later arrives
// as event 4 (JoinFailed).
//
// The engine reports on its own thread; every report is handed to the main
// thread as it arrives, in order, and handled there, so the session, its
// timers, its statistics helper and its owner are touched on the main thread
// only. Operations are called on the main thread.
class ZQTencentRtcKit : public ZQBaseLiveKit, public ZQTRTCCloudDelegate {
    Q_OBJECT
public:
    using Services = ZQTencentRtcKitServices;

    // The channel becomes the room id; one that is not a whole number from 1
    // to 4294967295 leaves the room id 0, which the engine refuses.
    ZQTencentRtcKit(const QString& channelId, quint64 myselfId, const QString& userSig, Services services,
                    QObject* parent = nullptr);
    ~ZQTencentRtcKit() override;

    // The room id of a channel; none for a channel that is not one.
    static std::optional<quint32> roomIdOf(const QString& channelId);
    // An application id's number: its low 32 bits; none for a text that is
    // not a whole number.
    static std::optional<quint32> appIdOf(const QString& appId);

    const ZQTRTCParams& rtcParams() const { return m_rtcParams; }
    bool disableLocalVideo() const { return m_disableLocalVideo; }
    // The shared engine while this session holds it.
    ZQTRTCCloud* liveKit() const { return m_liveKit.get(); }
    // The render view kept for each remote user, by the user id's text.
    QHash<QString, QPointer<QObject>> videoViews() const { return m_videoViews; }

    // The media interface.
    QString getVersion() const override;
    void loadLiveKit(const QString& appId, const Completion& completion) override;
    using ZQBaseLiveKit::loadLiveKit;
    // The view is a render view (ZQRtcVideoRenderTarget).
    qint64 setupLocalPreview(QObject* view) override;
    qint64 joinLiveChannel(quint64 uid) override;
    qint64 setupRemoteCanvas(QObject* view, quint64 uid) override;
    qint64 muteLocalStream(qint64 streamType, bool mute) override;
    qint64 muteRemoteStream(qint64 streamType, quint64 uid, bool mute) override;
    void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) override;
    // 0 when the engine took the device; -1 for an unknown kind, an empty id
    // or no engine; the engine's refusal otherwise.
    qint32 setSelectedDevice(const ZQDeviceItem& device) override;
    // Plays only for a user who is not a student; the loopback flag is not used.
    void audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) override;
    void pasueMix() override;
    void resumeMix() override;
    void stopMix() override;
    void playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) override;
    void stopEffect(qint64 soundId) override;
    void stopAllEffects() override;
    void changeRemoteStreamOf(quint64 uid, bool isHighLevel) override;
    qint64 restoreVideoEncoderConfigration() override;
    qint64 configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) override;

    // The adapter's own operations.
    // The engine keeps to 320 x 240 whatever size the profile asks for.
    qint64 reconfigureVideoEncoder(const ZQVideoProfileData& profile);
    void enableLocalVideo_Imp(bool disable);
    void muteRemoteVideo(const QString& uid, bool mute);
    QList<ZQTRTCMediaDeviceInfo> devicesByType(qint64 type) const;
    void enumerateDevices(ZQDeviceItem::Type type, bool async, const DevicesCompletion& completion);
    DeviceList enumerateDevicesOfType(ZQDeviceItem::Type type) const;
    // The audio quality 1 (worst) to 5 (best) of a loss in percent.
    static qint64 audioQualityByLoss(quint32 loss);

protected:
    qint64 leaveEngineChannel() override;
    void destroyEngine(const Completion& completion) override;

    // The engine's reports, on its thread: each goes on to the main thread.
    void onError(int errCode, const QString& errMsg, const QVariantMap& extInfo) override;
    void onWarning(int warningCode, const QString& warningMsg, const QVariantMap& extInfo) override;
    void onEnterRoom(qint64 result) override;
    void onExitRoom(int reason) override;
    void onRemoteUserEnterRoom(const QString& userId) override;
    void onRemoteUserLeaveRoom(const QString& userId, int reason) override;
    void onUserVideoAvailable(const QString& userId, bool available) override;
    void onUserAudioAvailable(const QString& userId, bool available) override;
    void onUserVoiceVolume(const QList<ZQTRTCVolumeInfo>& userVolumes, int totalVolume) override;
    void onStatistics(const ZQTRTCStatistics& statistics) override;
    void onConnectionLost() override;
    void onConnectionRecovery() override;
    void onCameraDidReady() override;

    // Runs the handling of a report on the main thread, after the reports
    // that came before it; dropped when the session has gone by then.
    void onMain(std::function<void()> handling);
    const ZQRoleSource& user() const { return m_user; }
    // A user id's number; 0 for a text that is none.
    static quint64 uidOf(const QString& userId);

private:
    void handleError(int code);

    std::shared_ptr<ZQTRTCCloud> m_liveKit;
    ZQTRTCParams m_rtcParams;
    QHash<QString, QPointer<QObject>> m_videoViews;
    QPointer<QObject> m_locCanvas;
    bool m_disableLocalVideo = false;
    // This session asked the engine to leave the room; only then does the
    // confirmation end the shared engine.
    bool m_leaving = false;
    const ZQRoleSource& m_user;
    ZQRtcSharedEngines& m_engines;
    ZQRtcLocalEngineOptions m_engineOptions;
};
