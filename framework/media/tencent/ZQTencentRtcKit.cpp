/*
 * Drives the shared TRTC engine for one room and turns its reports into the session's events,
 * statistics and records. Construction fills the room entry parameters; loadLiveKit adds the
 * application id and takes the engine, so it has to run before joining. Operations act on the
 * engine directly and skip it when none is held, while reports come back through onMain. Leaving
 * sets a flag that the later exit confirmation checks before it ends the shared engine;
 * destroyEngine only gives up this session's hold on it.
 */
#include "ZQTencentRtcKit.h"

#include "media/sdk/ZQLiveSDKUtils.h"
#include "media/sdk/ZQVideoEncConfig.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "session/ZQRoleSource.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <limits>

Q_LOGGING_CATEGORY(lcTencentLiveKit, "tandeo.media.tencent")

namespace {

constexpr qint64 kTencentNoEngine = ZQRtc::NotInitialized;
constexpr qint32 kNotSelected = -1;
// The results of the encoder operations whatever the engine does.
constexpr qint64 kEncoderSet = 1;
// The engine's resolution code of 320 x 240.
constexpr qint64 kResolution320x240 = 56;
constexpr int kVolumeEvaluationMs = 3000;
constexpr int kBackgroundMusicVolume = 150;

// Puts the details under the single key extra, the shape of nearly every record made here: a code
// of 5 becomes an object extra that holds code 5.
QJsonObject tencentExtra(const QJsonObject& details) {
    return QJsonObject{{QStringLiteral("extra"), details}};
}

bool isWholeNumber(const QString& text) {
    // The pattern is built once and kept. It turns away texts that toULongLong alone would accept,
    // such as "+5" or " 5".
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

ZQTencentRtcKit::ZQTencentRtcKit(const QString& channelId, quint64 myselfId, const QString& userSig,
                                 Services services, QObject* parent)
    : ZQBaseLiveKit(myselfId, channelId, Tencent, services.qos, services.notifications, services.options,
                    parent, services.timers)
    , m_user(services.qos.user)
    , m_engines(services.engines)
    , m_engineOptions(services.engine) {
    // The id travels as decimal text, the form uidOf turns back into a number when the engine
    // names a user.
    m_rtcParams.userId = QString::number(myselfId);
    m_rtcParams.userSig = userSig;
    const std::optional<quint32> room = roomIdOf(channelId);
    if (!room)
        qCWarning(lcTencentLiveKit) << "channel" << channelId
                                    << "is no room number: the room cannot be entered";
    m_rtcParams.roomId = room.value_or(0);
}

ZQTencentRtcKit::~ZQTencentRtcKit() {
    // No report may start for this session once it goes.
    if (m_liveKit)
        m_liveKit->resignDelegate(this);
}

std::optional<quint32> ZQTencentRtcKit::roomIdOf(const QString& channelId) {
    if (!isWholeNumber(channelId))
        return std::nullopt;
    bool ok = false;
    const quint64 room = channelId.toULongLong(&ok, 10);
    // Digits too many for 64 bits fail the conversion, and a number that fits is still held to 32
    // bits: "4294967295" passes, "4294967296" and "0" do not.
    if (!ok || room == 0 || room > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(room);
}

std::optional<quint32> ZQTencentRtcKit::appIdOf(const QString& appId) {
    bool ok = false;
    // Unlike a channel, an application id may have blanks around it or a sign in front.
    const qint64 id = appId.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // The detour through the unsigned type makes the cut well defined for every value: 4294967297
    // becomes 1 and -1 becomes 4294967295.
    return quint32(quint64(id) & 0xffffffffu);
}

quint64 ZQTencentRtcKit::uidOf(const QString& userId) {
    // No success flag is asked for, so a text that is no number and the text "0" look the same to
    // the callers.
    return userId.toULongLong(nullptr, 10);
}

void ZQTencentRtcKit::onMain(std::function<void()> handling) {
    ZQMainThread::run(this, std::move(handling));
}

QString ZQTencentRtcKit::getVersion() const {
    // A static call, so the version can be had before loadLiveKit has run.
    return ZQTRTCCloud::getSDKVersion();
}

// ---- loading

void ZQTencentRtcKit::loadLiveKit(const QString& appId, const Completion& completion) {
    // An id in the media line wins even when it is no number, in which case 0 is used. The setting
    // is read only when the line has no id at all.
    if (!appId.isEmpty()) {
        const std::optional<quint32> id = appIdOf(appId);
        if (!id)
            qCWarning(lcTencentLiveKit) << "the media line's application id" << appId << "is no number";
        m_rtcParams.sdkAppId = id.value_or(0);
    } else {
        const QString fallback = ZQSettings::shared().value(QLatin1String(ZQSettings::TencentFallbackAppId));
        const std::optional<quint32> id = fallback.isEmpty() ? std::nullopt : appIdOf(fallback);
        if (!id)
            qCWarning(lcTencentLiveKit) << "no application id in the media line and no usable fallback set"
                                        << "(setting" << ZQSettings::TencentFallbackAppId << ")";
        m_rtcParams.sdkAppId = id.value_or(0);
    }
    fetchBackdoorIfNeed();
    m_liveKit = m_engines.sharedTRTCCloud(m_engineOptions);
    // Paired with resignDelegate in destroyEngine and the destructor: the engine is shared and can
    // outlive this session, so it must not keep reporting to it.
    m_liveKit->setDelegate(this);
    // The same preset that restoreVideoEncoderConfigration goes back to after a change.
    m_liveKit->setVideoEncoderParam(ZQVideoEncConfig::getVideoEncConfigForTencent(m_user));
    m_liveKit->setNetworkQosParam({ZQTRTCNetworkQosParam::Clear, ZQTRTCNetworkQosParam::ServerControl});
    // Sends a second, smaller picture beside the main one, which gives receivers something to
    // switch to in changeRemoteStreamOf.
    m_liveKit->enableEncSmallVideoStream(true, ZQVideoEncConfig::getSmallVideoEncConfigForTencent(m_user));
    m_liveKit->setPriorRemoteVideoStreamType(ZQTRTCVideoStreamType::Big);
    m_liveKit->enableAudioVolumeEvaluation(kVolumeEvaluationMs);
    // The completion runs before this call returns and gets 0 even when no usable application id
    // was found.
    if (completion)
        completion(0);
}

// ---- video

qint64 ZQTencentRtcKit::setupLocalPreview(QObject* view) {
    if (m_liveKit) {
        // Fill mode and mirroring come before the start, so the preview begins with them.
        m_liveKit->setLocalViewFillMode(ZQTRTCVideoFillMode::Fill);
        m_liveKit->setLocalViewMirror(true);
        m_liveKit->startLocalPreview(view);
    }
    scheduleCaptureWatchdog();
    // Kept for enableLocalVideo_Imp, which starts the preview on this view again. The weak pointer
    // turns null if the view is deleted in the meantime.
    m_locCanvas = view;
    if (m_liveKit)
        m_liveKit->startLocalAudio();
    return 0;
}

void ZQTencentRtcKit::enableLocalVideo_Imp(bool disable) {
    // A repeated request ends here, so the engine is not told to stop or start the preview twice
    // in a row.
    if (disable == m_disableLocalVideo)
        return;
    if (m_liveKit) {
        if (disable)
            m_liveKit->stopLocalPreview();
        else
            m_liveKit->startLocalPreview(m_locCanvas);
    }
    // Stored without an engine too, so the flag tells what was last asked for, not what the engine
    // did.
    m_disableLocalVideo = disable;
}

qint64 ZQTencentRtcKit::reconfigureVideoEncoder(const ZQVideoProfileData& profile) {
    ZQTRTCVideoEncParam param;
    // The resolution code does not settle the orientation; landscape mode makes 320 the width.
    param.resMode = ZQTRTCVideoEncParam::Landscape;
    param.videoFps = profile.frameRate;
    // The profile's width and height are not read: 640 x 480 at 15 frames is still encoded as 320
    // x 240, at 15 frames and with the profile's bitrate.
    param.videoResolution = kResolution320x240;
    param.videoBitrate = profile.bitrate;
    if (m_liveKit)
        m_liveKit->setVideoEncoderParam(param);
    return kEncoderSet;
}

qint64 ZQTencentRtcKit::configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) {
    return reconfigureVideoEncoder(ZQVideoProfileData{width, height, frameRate, bitRate});
}

qint64 ZQTencentRtcKit::restoreVideoEncoderConfigration() {
    // The role is looked up again on each call, so a user whose role has changed gets the preset
    // of the new one.
    if (m_liveKit)
        m_liveKit->setVideoEncoderParam(ZQVideoEncConfig::getVideoEncConfigForTencent(m_user));
    return kEncoderSet;
}

// ---- channel

qint64 ZQTencentRtcKit::joinLiveChannel(quint64 uid) {
    Q_UNUSED(uid) // the parameters carry the own id
    if (!m_liveKit)
        return kTencentNoEngine;
    // Lowered before entering, so that a late exit confirmation from an earlier stay does not end
    // the shared engine under the new one.
    m_leaving = false;
    return m_liveKit->enterRoom(m_rtcParams, ZQTRTCAppScene::VideoCall);
}

qint64 ZQTencentRtcKit::leaveEngineChannel() {
    if (m_liveKit) {
        // Raised before exitRoom, because the handler of the exit confirmation ends the engine
        // only if it finds the flag set.
        m_leaving = true;
        m_liveKit->stopLocalPreview();
        m_liveKit->stopLocalAudio();
        m_liveKit->exitRoom();
    }
    return 0;
}

qint64 ZQTencentRtcKit::setupRemoteCanvas(QObject* view, quint64 uid) {
    // Views are kept by the decimal text of the user id. muteRemoteStream builds the same key,
    // which is how unmuting finds the view again.
    const QString key = QString::number(uid);
    if (view)
        m_videoViews.insert(key, view);
    else
        m_videoViews.remove(key);
    if (m_liveKit)
        m_liveKit->startRemoteView(key, view);
    return 0;
}

// ---- muting

qint64 ZQTencentRtcKit::muteLocalStream(qint64 streamType, bool mute) {
    // QJsonValue takes no quint64, hence the double, which is exact for ids up to 2^53. The code
    // is 1 for muted and 0 for unmuted.
    const QJsonObject props =
        tencentExtra({{QStringLiteral("uid"), double(myselfId())}, {QStringLiteral("code"), mute ? 1 : 0}});
    switch (streamType) {
    // Muting both at once makes no record here, unlike the two single-stream cases.
    case AudioAndVideo:
        enableLocalVideo_Imp(mute);
        if (m_liveKit) {
            m_liveKit->muteLocalVideo(mute);
            m_liveKit->muteLocalAudio(mute);
        }
        break;
    case Audio:
        recordAgoraSubEvent(QStringLiteral("USER_MUTE_AUDIO"), props);
        if (m_liveKit)
            m_liveKit->muteLocalAudio(mute);
        break;
    // Any type other than AudioAndVideo and Audio counts as video, here and in muteRemoteStream.
    default:
        recordAgoraSubEvent(QStringLiteral("USER_MUTE_VIDEO"), props);
        // The preview is stopped as well as the stream muted. When the state is unchanged this
        // call does nothing, but muteLocalVideo below still runs.
        enableLocalVideo_Imp(mute);
        if (m_liveKit)
            m_liveKit->muteLocalVideo(mute);
        break;
    }
    return 0;
}

qint64 ZQTencentRtcKit::muteRemoteStream(qint64 streamType, quint64 uid, bool mute) {
    const QString key = QString::number(uid);
    switch (streamType) {
    case AudioAndVideo:
        if (m_liveKit)
            m_liveKit->muteRemoteAudio(key, mute);
        muteRemoteVideo(key, mute);
        // Called without an engine too. onUserVideoAvailable goes through the same method when the
        // remote side switches its camera.
        videoMute(mute, qint64(uid));
        break;
    case Audio:
        if (m_liveKit)
            m_liveKit->muteRemoteAudio(key, mute);
        break;
    default:
        muteRemoteVideo(key, mute);
        videoMute(mute, qint64(uid));
        break;
    }
    return 0;
}

void ZQTencentRtcKit::muteRemoteVideo(const QString& uid, bool mute) {
    if (!m_liveKit)
        return;
    // Muting ends the remote view instead of only silencing the stream. Unmuting starts it on the
    // view kept by setupRemoteCanvas, or on null if there is none or it has been deleted.
    if (mute)
        m_liveKit->stopRemoteView(uid);
    else
        m_liveKit->startRemoteView(uid, m_videoViews.value(uid));
}

void ZQTencentRtcKit::changeRemoteStreamOf(quint64 uid, bool isHighLevel) {
    if (m_liveKit)
        m_liveKit->setRemoteVideoStreamType(QString::number(uid), isHighLevel ? ZQTRTCVideoStreamType::Big
                                                                              : ZQTRTCVideoStreamType::Small);
}

// ---- devices

QList<ZQTRTCMediaDeviceInfo> ZQTencentRtcKit::devicesByType(qint64 type) const {
    if (!m_liveKit)
        return {};
    switch (type) {
    case ZQDeviceItem::Camera:
        return m_liveKit->getCameraDevicesList();
    case ZQDeviceItem::Microphone:
        return m_liveKit->getMicDevicesList();
    case ZQDeviceItem::Speaker:
        return m_liveKit->getSpeakerDevicesList();
    default:
        return {};
    }
}

ZQBaseLiveKit::DeviceList ZQTencentRtcKit::enumerateDevicesOfType(ZQDeviceItem::Type type) const {
    QList<std::pair<QString, QString>> idsAndNames;
    for (const ZQTRTCMediaDeviceInfo& device : devicesByType(type))
        idsAndNames.append({device.deviceId, device.deviceName});
    return deviceItems(type, idsAndNames);
}

void ZQTencentRtcKit::enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) {
    // Callers of the interface get the listing with async off; only the adapter's own overload can
    // turn it on.
    enumerateDevices(type, false, completion);
}

void ZQTencentRtcKit::enumerateDevices(ZQDeviceItem::Type type, bool async,
                                       const DevicesCompletion& completion) {
    // The query holds the engine, not the session: it may run on a pool thread.
    listDevices(
        [engine = m_liveKit, type] {
            // Repeats the choice made in devicesByType, since calling that would need the session,
            // which may be gone by the time a pool thread gets here. The captured shared pointer
            // keeps the engine alive even if destroyEngine lets go of it meanwhile.
            QList<ZQTRTCMediaDeviceInfo> devices;
            if (engine && type == ZQDeviceItem::Camera)
                devices = engine->getCameraDevicesList();
            else if (engine && type == ZQDeviceItem::Microphone)
                devices = engine->getMicDevicesList();
            else if (engine && type == ZQDeviceItem::Speaker)
                devices = engine->getSpeakerDevicesList();
            QList<std::pair<QString, QString>> idsAndNames;
            for (const ZQTRTCMediaDeviceInfo& device : devices)
                idsAndNames.append({device.deviceId, device.deviceName});
            return deviceItems(type, idsAndNames);
        },
        async, completion);
}

qint32 ZQTencentRtcKit::setSelectedDevice(const ZQDeviceItem& device) {
    if (device.deviceId.isEmpty() || !m_liveKit)
        return kNotSelected;
    switch (device.deviceType) {
    case ZQDeviceItem::Speaker:
        return m_liveKit->setCurrentSpeakerDevice(device.deviceId);
    case ZQDeviceItem::Microphone:
        return m_liveKit->setCurrentMicDevice(device.deviceId);
    case ZQDeviceItem::Camera:
        return m_liveKit->setCurrentCameraDevice(device.deviceId);
    default:
        return kNotSelected;
    }
}

// ---- background music and effects

void ZQTencentRtcKit::audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) {
    Q_UNUSED(isLoopback)
    if (m_user.isStudent() || !m_liveKit)
        return;
    m_liveKit->playBGM(filePath);
    // Set after playBGM, which names the file the position belongs to. As an int, the milliseconds
    // reach to about 24 days.
    m_liveKit->setBGMPosition(int(positionMs));
    m_liveKit->setBGMVolume(kBackgroundMusicVolume);
}

void ZQTencentRtcKit::pasueMix() {
    if (m_liveKit)
        m_liveKit->pauseBGM();
}

void ZQTencentRtcKit::resumeMix() {
    if (m_liveKit)
        m_liveKit->resumeBGM();
}

void ZQTencentRtcKit::stopMix() {
    if (m_liveKit)
        m_liveKit->stopBGM();
}

void ZQTencentRtcKit::playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) {
    if (!m_liveKit)
        return;
    ZQTRTCAudioEffectParam effect;
    // Narrowed to 32 bits in the same way as in stopEffect, so a sound is stopped under the number
    // it was started with.
    effect.effectId = qint32(soundId);
    effect.path = filePath;
    effect.loopCount = int(loopCount);
    effect.publish = isPublish;
    m_liveKit->playAudioEffect(effect);
}

void ZQTencentRtcKit::stopEffect(qint64 soundId) {
    if (m_liveKit)
        m_liveKit->stopAudioEffect(qint32(soundId));
}

void ZQTencentRtcKit::stopAllEffects() {
    if (m_liveKit)
        m_liveKit->stopAllAudioEffects();
}

// ---- ending

void ZQTencentRtcKit::destroyEngine(const Completion& completion) {
    // The room is left and the shared engine ended by leaving, not here.
    m_videoViews.clear();
    // The delegate is taken off while the engine can still be reached. After the reset the
    // operations find no engine, and the destructor has nothing left to resign.
    if (m_liveKit) {
        m_liveKit->resignDelegate(this);
        m_liveKit.reset();
    }
    if (completion)
        completion(0);
}

// ---- engine reports

qint64 ZQTencentRtcKit::audioQualityByLoss(quint32 loss) {
    // Each bound belongs to the better step: a loss of 10 gives 5, 11 gives 4, 50 gives 2 and 51
    // gives 1.
    if (loss <= 10)
        return 5;
    if (loss <= 20)
        return 4;
    if (loss <= 30)
        return 3;
    if (loss <= 50)
        return 2;
    return 1;
}

void ZQTencentRtcKit::onError(int errCode, const QString& errMsg, const QVariantMap& extInfo) {
    Q_UNUSED(errMsg)
    Q_UNUSED(extInfo)
    onMain([this, errCode] { handleError(errCode); });
}

void ZQTencentRtcKit::handleError(int code) {
    if (code == 0)
        return;
    // An error raises at most one event, looked for in the order room entry, microphone, camera.
    // One that fits none of them is still recorded below.
    if (code == ZQTRTCErrRoomEnterFail) {
        emitEvent(ZQLiveKitEvent::JoinFailed);
    } else if (ZQLiveSDKUtils::isMicroPhoneErrorForTencent(code)) {
        emitEvent(ZQLiveKitEvent::MicrophoneError,
                  QVariant::fromValue(*ZQLiveSDKUtils::microPhoneErrorForTencent(code)));
    } else if (ZQLiveSDKUtils::isCameraErrorForTencent(code)) {
        // A camera code without a text of its own sends an empty message, so the key is present
        // either way.
        emitEvent(ZQLiveKitEvent::CameraError,
                  QJsonObject{{QStringLiteral("code"), code},
                              {QStringLiteral("message"),
                               ZQLiveSDKUtils::cameraErrorMessageForTencent(code).value_or(QString())}});
    }
    recordAgoraSubEvent(QStringLiteral("ERROR"), tencentExtra({{QStringLiteral("code"), code}}));
}

void ZQTencentRtcKit::onWarning(int warningCode, const QString& warningMsg, const QVariantMap& extInfo) {
    // Warnings raise no event and leave no record.
    Q_UNUSED(warningCode)
    Q_UNUSED(warningMsg)
    Q_UNUSED(extInfo)
}

void ZQTencentRtcKit::onEnterRoom(qint64 result) {
    // A failed entry arrives as its error too.
    if (result <= 0)
        return;
    onMain([this] {
        reportOwnJoin();
        recordAgoraSubEvent(QStringLiteral("JOIN_CHANNEL_SUCCESS"),
                            tencentExtra({{QStringLiteral("uid"), double(myselfId())}}));
    });
}

void ZQTencentRtcKit::onExitRoom(int reason) {
    // An exit with any other reason leaves the shared engine running.
    if (reason != 0)
        return;
    onMain([this] {
        // Read on the main thread, where joining and leaving write it, so no lock is needed and a
        // new join made before this handler runs is taken into account.
        if (m_leaving)
            m_engines.destroyTRTCCloud();
    });
}

void ZQTencentRtcKit::onRemoteUserEnterRoom(const QString& userId) {
    onMain([this, userId] {
        // An empty id is still announced, as user 0, but the records below are skipped for it.
        emitEvent(ZQLiveKitEvent::UserJoined, QVariant::fromValue(uidOf(userId)));
        if (userId.isEmpty())
            return;
        const QJsonObject props = tencentExtra({{QStringLiteral("uid"), userId}});
        recordAgoraSubEvent(QStringLiteral("USER_JOINED"), props);
        // The same record name as for the own join in onEnterRoom. Here the uid is the engine's
        // text, there it is a number.
        recordAgoraSubEvent(QStringLiteral("JOIN_CHANNEL_SUCCESS"), props);
    });
}

void ZQTencentRtcKit::onRemoteUserLeaveRoom(const QString& userId, int reason) {
    Q_UNUSED(reason)
    onMain([this, userId] { emitEvent(ZQLiveKitEvent::UserOffline, QVariant::fromValue(uidOf(userId))); });
}

void ZQTencentRtcKit::onUserVideoAvailable(const QString& userId, bool available) {
    onMain([this, userId, available] {
        const quint64 uid = uidOf(userId);
        // The flag is turned round: an available picture is one that is not muted.
        videoMute(!available, qint64(uid));
        emitEvent(available ? ZQLiveKitEvent::RemoteVideoOn : ZQLiveKitEvent::RemoteVideoOff,
                  QVariant::fromValue(uid));
        recordAgoraSubEvent(available ? QStringLiteral("USER_ENABLE_VIDEO")
                                      : QStringLiteral("VIDEO_STOPPED"));
    });
}

void ZQTencentRtcKit::onUserAudioAvailable(const QString& userId, bool available) {
    onMain([this, userId, available] {
        const int muted = available ? 0 : 1;
        // Unmuting is recorded under this name as well; only the code, 0 instead of 1, tells the
        // two apart.
        recordAgoraSubEvent(
            QStringLiteral("USER_MUTE_AUDIO"),
            tencentExtra({{QStringLiteral("uid"), double(uidOf(userId))}, {QStringLiteral("code"), muted}}));
        // The engine's own text of the id: the page's event reads the number out of it.
        if (m_user.isTeacher())
            emitEvent(ZQLiveKitEvent::RemoteAudioMute,
                      QJsonObject{{QStringLiteral("uid"), userId}, {QStringLiteral("mute"), muted}});
    });
}

void ZQTencentRtcKit::onUserVoiceVolume(const QList<ZQTRTCVolumeInfo>& userVolumes, int totalVolume) {
    // The list is converted on the engine's thread, which is possible because uidOf is static and
    // nothing of the session is touched. The handler then takes a plain copy.
    QList<ZQAudioVolumeInfo> infos;
    infos.reserve(userVolumes.size());
    // An empty id, which the engine uses for the own voice, becomes 0.
    for (const ZQTRTCVolumeInfo& volume : userVolumes)
        infos.append({volume.userId.isEmpty() ? 0 : uidOf(volume.userId), volume.volume});
    // A negative total counts as 0, since it would become huge as an unsigned number.
    onMain([this, infos, totalVolume] { reportAudioVolumes(infos, quint64(qMax(0, totalVolume))); });
}

void ZQTencentRtcKit::onStatistics(const ZQTRTCStatistics& statistics) {
    // The report is captured by value, because the engine's reference need not last until the
    // handler runs.
    onMain([this, statistics] {
        reportRtcStats(double(statistics.systemCpu));
        for (const ZQTRTCLocalStatistics& local : statistics.localStatistics) {
            // The small stream is left out, so its lower figures do not pass for those of the main
            // picture.
            if (local.streamType == ZQTRTCVideoStreamType::Big)
                saveLocalVideoStats(local.videoBitrate, local.frameRate);
        }
        for (const ZQTRTCRemoteStatistics& remote : statistics.remoteStatistics) {
            const quint64 uid = uidOf(remote.userId);
            saveRemoteVideoStats(remote.videoBitrate, remote.frameRate, 0, remote.width, remote.height, uid);
            // The loss is used twice, as a quality step and as it is: a loss of 15 is saved as
            // quality 4 with loss 15.
            saveAudioQuality(uid, double(audioQualityByLoss(remote.finalLoss)), 0, remote.finalLoss);
        }
    });
}

void ZQTencentRtcKit::onConnectionLost() {
    onMain([this] { reportConnectionLost(); });
}

void ZQTencentRtcKit::onConnectionRecovery() {
    onMain([this] {
        // Unlike the loss of the connection, its recovery brings details along: the own id.
        reportConnectionRecovered(tencentExtra({{QStringLiteral("uid"), double(myselfId())}}));
    });
}

void ZQTencentRtcKit::onCameraDidReady() {
    onMain([this] { reportCameraReady(); });
}
