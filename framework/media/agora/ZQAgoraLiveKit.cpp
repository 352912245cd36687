/*
 * Runs one live session on the Agora engine: requests for channel, muting, devices and mixing go
 * down to the engine, and the engine's reports come back up as events, statistics and records of
 * the base class. Requests use the shared engine in m_liveKit directly; while it is empty they do
 * nothing or return kNoEngine. Reports take a detour, as each handler captures its values and
 * passes the work through onMain, so session state is touched on the main thread. The loadLiveKit
 * that takes an application id has to run first, because it obtains the engine; destroyEngine
 * gives it up again.
 */
#include "ZQAgoraLiveKit.h"

#include "media/logs/ZQAgoraLogManager.h"
#include "media/sdk/ZQLiveSDKUtils.h"
#include "media/sdk/ZQVideoEncConfig.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "session/ZQRoleSource.h"

#include <QLoggingCategory>
#include <csignal>

Q_LOGGING_CATEGORY(lcAgoraLiveKit, "tandeo.media.agora")

namespace {

// Stands in for an engine code whenever a request finds m_liveKit empty.
constexpr qint64 kNoEngine = ZQRtc::NotInitialized;
// Engine codes with a meaning of their own here.
constexpr qint64 kNoError = 0;
constexpr qint64 kJoinTimedOut = 10;
constexpr qint64 kRecordingFailure = 1018;
// didOccurWarning drops these codes without a record.
constexpr qint64 kIgnoredWarnings[] = {104, 106};

// Puts the details one level down, the shape the records below use: {"code": 17} becomes {"extra":
// {"code": 17}}.
QJsonObject extra(const QJsonObject& details) {
    return QJsonObject{{QStringLiteral("extra"), details}};
}

} // namespace

// No engine is obtained here, that is left to createEngineKit. The token is only stored, for
// joinLiveChannel to use.
ZQAgoraLiveKit::ZQAgoraLiveKit(const QString& token, const QString& channelId, quint64 myselfId, qint64 role,
                               Services services, QObject* parent)
    : ZQBaseLiveKit(myselfId, channelId, Agora, services.qos, services.notifications, services.options,
                    parent, services.timers)
    , m_token(token)
    , m_user(services.qos.user)
    , m_logs(services.logs)
    , m_engines(services.engines)
    , m_engineOptions(services.engine) {
    Q_UNUSED(role)
}

// Only ends the reports to this session. Destroying the shared engine and uploading the logs is
// left to destroyEngine, which has to be called separately.
ZQAgoraLiveKit::~ZQAgoraLiveKit() {
    // No report may start for this session once it goes.
    if (m_liveKit)
        m_liveKit->resignDelegate(this);
}

// The way every engine report takes to the main thread. Closures passed here must capture by
// value, because the handler may have returned by the time they run.
void ZQAgoraLiveKit::onMain(std::function<void()> handling) {
    ZQMainThread::run(this, std::move(handling));
}

// Asks the engine class, not an instance, so it also answers before anything is loaded.
QString ZQAgoraLiveKit::getVersion() const {
    return ZQAgoraRtcEngineKit::getSdkVersion();
}

// ---- loading

void ZQAgoraLiveKit::loadLiveKit(const QString& appId, const Completion& completion) {
    // Writing to a connection whose other end has closed raises SIGPIPE, which ends the process by
    // default. Ignored, the write fails with an error instead. The setting holds for the whole
    // process, not just for this session.
    std::signal(SIGPIPE, SIG_IGN);
    QString id = appId;
    // The given id wins, and the setting is read only when that id is empty. If both are empty a
    // warning is logged and loading goes on with the empty id.
    if (id.isEmpty()) {
        id = ZQSettings::shared().value(QLatin1String(ZQSettings::AgoraFallbackAppId));
        if (id.isEmpty())
            qCWarning(lcAgoraLiveKit) << "no application id in the media line and no fallback set"
                                      << "(setting" << ZQSettings::AgoraFallbackAppId << ")";
    }
    // Has to come before the other loadLiveKit, which gives up with kNoEngine when m_liveKit is
    // empty.
    createEngineKit(id);
    loadLiveKit(completion);
}

// Takes the shared engine with this session as its delegate and applies the settings that do not
// depend on the channel; loadLiveKit adds the rest.
void ZQAgoraLiveKit::createEngineKit(const QString& appId) {
    m_liveKit = m_engines.sharedEngineWithAppId(appId, this, m_engineOptions);
    m_liveKit->setChannelProfile(1);
    m_liveKit->setClientRole(1);
    // Sends a smaller second picture beside the main one. Receivers can switch between the two, as
    // changeRemoteStreamOf does, only if the sender has this on.
    m_liveKit->enableDualStreamMode(true);
    m_liveKit->setParameters(ZQVideoEncConfig::getSmallVideoEncConfigForAgora(m_user));
    // 0 is the high stream, as in changeRemoteStreamOf, so remote users start in high quality
    // until that method asks for less.
    m_liveKit->setRemoteDefaultVideoStreamType(0);
    // Turns echo cancellation on by parameter for this model. The test looks for a part of the
    // name, so longer model names containing it match too.
    if (ZQDeviceInfo::getCurrentDeviceModel().contains(QLatin1String("iPad Pro 12.9")))
        m_liveKit->setParameters(QStringLiteral(R"({"che.audio.enable.aec": true})"));
}

// Second half of loading, for an engine that already exists. The completion, if given, runs once,
// before the method returns: with kNoEngine when there is no engine, else with 0, which says that
// the steps were run and not what each engine call answered.
void ZQAgoraLiveKit::loadLiveKit(const Completion& completion) {
    fetchBackdoorIfNeed();
    if (!m_liveKit) {
        if (completion)
            completion(kNoEngine);
        return;
    }
    // Without a channel only video and the camera choice are set up. The log file needs the
    // channel's name for its directory, and audio and web interoperability are likewise kept for a
    // session with a channel.
    if (!channelId().isEmpty()) {
        setLogFile();
        setVideoEnable(true);
        setDefaultDevice();
        setAudioEnable(true);
        m_liveKit->enableWebSdkInteroperability(true);
    } else {
        setVideoEnable(true);
        setDefaultDevice();
    }
    // Switches on the periodic reports that arrive in reportAudioVolumeIndicationOfSpeakers, with
    // or without a channel.
    m_liveKit->enableAudioVolumeIndication(200, 3);
    if (completion)
        completion(0);
}

void ZQAgoraLiveKit::setLogFile() {
    // An empty path means no directory could be had; the engine then keeps the log file it has.
    const QString path = m_logs.directoryReadyFor(channelId(), qint64(myselfId()));
    if (!path.isEmpty() && m_liveKit)
        m_liveKit->setLogFile(path);
}

// Chooses the first camera with "FaceTime" in its name, but only among two or more. With "USB
// Camera" and "FaceTime HD" the second is selected; with a single camera, or without a match, the
// engine's own choice stands.
void ZQAgoraLiveKit::setDefaultDevice() {
    const DeviceList cameras = enumerateDevicesOfType(ZQDeviceItem::Camera);
    if (cameras.size() < 2)
        return;
    for (const ZQDeviceItem& camera : cameras) {
        if (camera.deviceName.contains(QLatin1String("FaceTime"))) {
            setSelectedDevice(camera);
            return;
        }
    }
}

// ---- video

qint64 ZQAgoraLiveKit::setupLocalPreview(QObject* canvas) {
    if (!m_liveKit)
        return kNoEngine;
    const qint64 encoder =
        m_liveKit->setVideoEncoderConfiguration(ZQVideoEncConfig::getVideoEncConfigForAgora(m_user));
    // A canvas of another class casts to null, which the engine takes as no local view, the same
    // call leaveEngineChannel makes on purpose.
    const qint64 local = m_liveKit->setupLocalVideo(qobject_cast<ZQAgoraRtcVideoCanvas*>(canvas));
    const qint64 preview = m_liveKit->startPreview();
    scheduleCaptureWatchdog();
    // The codes are joined bit by bit, so 0 comes back only if all three calls returned 0. Two
    // failures can blend, as 1 | 2 gives 3, so a non-zero result shows that something failed but
    // not reliably what. The other methods that join codes with | work the same way.
    return encoder | local | preview;
}

// Replaces the encoder settings derived from the user with an explicit profile, always in fixed
// landscape. They stay in force until restoreVideoEncoderConfigration or setupLocalPreview sets
// the user's own again.
qint64 ZQAgoraLiveKit::reconfigureVideoEncoder(const ZQVideoProfileData& profile) {
    if (!m_liveKit)
        return kNoEngine;
    ZQAgoraVideoEncoderConfiguration config;
    config.dimensions = QSize(int(profile.width), int(profile.height));
    config.frameRate = profile.frameRate;
    config.bitrate = profile.bitrate;
    config.orientationMode = ZQAgoraVideoEncoderConfiguration::FixedLandscape;
    return m_liveKit->setVideoEncoderConfiguration(config);
}

qint64 ZQAgoraLiveKit::configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) {
    // The braces fill the profile by position, so this order must match the order of its fields.
    return reconfigureVideoEncoder(ZQVideoProfileData{width, height, frameRate, bitRate});
}

// Works the settings out again from m_user instead of keeping a saved copy, so one call undoes
// however many reconfigurations came before.
qint64 ZQAgoraLiveKit::restoreVideoEncoderConfigration() {
    if (!m_liveKit)
        return kNoEngine;
    return m_liveKit->setVideoEncoderConfiguration(ZQVideoEncConfig::getVideoEncConfigForAgora(m_user));
}

// The flag is the reverse of the engine's: true leads to enableLocalVideo(false). A repeat of the
// state already held in m_disableLocalVideo does not reach the engine.
void ZQAgoraLiveKit::enableLocalVideo_Imp(bool disable) {
    if (disable == m_disableLocalVideo)
        return;
    if (m_liveKit)
        m_liveKit->enableLocalVideo(!disable);
    m_disableLocalVideo = disable;
}

// ---- channel

qint64 ZQAgoraLiveKit::joinLiveChannel(quint64 uid) {
    if (!m_liveKit)
        return kNoEngine;
    // The returned code covers the request alone. Whether the channel was entered is reported
    // later, through didJoinChannel or as an error in handleError.
    return m_liveKit->joinChannelByToken(m_token, channelId(), QString(), uid);
}

qint64 ZQAgoraLiveKit::leaveEngineChannel() {
    if (!m_liveKit)
        return kNoEngine;
    // Undoes setupLocalPreview before leaving. Each step runs whatever the one before returned,
    // and the engine itself is kept, so the session can join again.
    const qint64 preview = m_liveKit->stopPreview();
    const qint64 local = m_liveKit->setupLocalVideo(nullptr);
    return preview | local | m_liveKit->leaveChannel();
}

qint64 ZQAgoraLiveKit::setupRemoteCanvas(QObject* canvas, quint64 uid) {
    if (!m_liveKit)
        return kNoEngine;
    // A leaving node hands no canvas: the named user's picture is let go, as
    // the engine does for a canvas without a view. A given canvas carries its
    // own user.
    if (!canvas)
        return m_liveKit->setupRemoteVideo(ZQAgoraRtcVideoCanvas::canvasWithUserID(uid, nullptr).get());
    return m_liveKit->setupRemoteVideo(qobject_cast<ZQAgoraRtcVideoCanvas*>(canvas));
}

// Switches the engine's whole audio part, for sending and receiving. Silencing one stream is the
// work of muteLocalStream and muteRemoteStream. setVideoEnable does the same for video.
qint64 ZQAgoraLiveKit::setAudioEnable(bool enabled) {
    if (!m_liveKit)
        return kNoEngine;
    return enabled ? m_liveKit->enableAudio() : m_liveKit->disableAudio();
}

qint64 ZQAgoraLiveKit::setVideoEnable(bool enabled) {
    if (!m_liveKit)
        return kNoEngine;
    return enabled ? m_liveKit->enableVideo() : m_liveKit->disableVideo();
}

// ---- muting

qint64 ZQAgoraLiveKit::muteLocalStream(qint64 streamType, bool mute) {
    if (!m_liveKit)
        return kNoEngine;
    // User ids are stored as double because QJsonValue has no constructor for quint64. Whole
    // numbers stay exact up to 2^53, which is 9007199254740992.
    const QJsonObject props =
        extra({{QStringLiteral("uid"), double(myselfId())}, {QStringLiteral("code"), mute ? 1 : 0}});
    switch (streamType) {
    // Muting both streams at once writes no sub-event, unlike the two cases below.
    case AudioAndVideo:
        // A video mute has two parts: local video is switched off and the stream is no longer
        // sent. Unmuting has to reverse both, so the two calls belong together.
        enableLocalVideo_Imp(mute);
        return m_liveKit->muteLocalVideoStream(mute) | m_liveKit->muteLocalAudioStream(mute);
    case Audio:
        recordAgoraSubEvent(QStringLiteral("USER_MUTE_AUDIO"), props);
        return m_liveKit->muteLocalAudioStream(mute);
    // Any type other than AudioAndVideo and Audio is handled as video. muteRemoteStream follows
    // the same rule.
    default:
        recordAgoraSubEvent(QStringLiteral("USER_MUTE_VIDEO"), props);
        enableLocalVideo_Imp(mute);
        return m_liveKit->muteLocalVideoStream(mute);
    }
}

qint64 ZQAgoraLiveKit::muteRemoteStream(qint64 streamType, quint64 uid, bool mute) {
    if (!m_liveKit)
        return kNoEngine;
    qint64 result = 0;
    switch (streamType) {
    case AudioAndVideo:
        result = m_liveKit->muteRemoteAudioStream(uid, mute) | m_liveKit->muteRemoteVideoStream(uid, mute);
        break;
    // Returns at once, past videoMute below, since a change of sound alone leaves the picture's
    // statistics as they are.
    case Audio:
        return m_liveKit->muteRemoteAudioStream(uid, mute);
    default:
        result = m_liveKit->muteRemoteVideoStream(uid, mute);
        break;
    }
    // The statistics take the mute as asked, whatever the engine answered: a
    // user the engine has not seen yet gets the same mute again once joined.
    videoMute(mute, qint64(uid));
    return result;
}

// Reaches the engine only. Unlike muteRemoteStream it does not tell the statistics about the mute.
qint64 ZQAgoraLiveKit::muteRemoteVideoStream(quint64 uid, bool mute) {
    return m_liveKit ? m_liveKit->muteRemoteVideoStream(uid, mute) : kNoEngine;
}

// Overrides, for this one user, the default stream type set in createEngineKit.
void ZQAgoraLiveKit::changeRemoteStreamOf(quint64 uid, bool isHighLevel) {
    if (m_liveKit)
        m_liveKit->setRemoteVideoStream(uid, isHighLevel ? 0 : 1);
}

// Works on a copy, so the caller's object is unchanged. With uid 42 the result has
// app_room_user_id 42, replacing an entry of that name; with uid 0 the properties come back as
// they were.
QJsonObject ZQAgoraLiveKit::refineProps(const QJsonObject& props, quint64 uid) {
    QJsonObject refined = props;
    if (uid > 0)
        refined.insert(QStringLiteral("app_room_user_id"), double(uid));
    return refined;
}

// ---- devices

ZQAgoraMediaDeviceType ZQAgoraLiveKit::agoraDeviceType(qint64 deviceType) {
    // The two enumerations are matched by name and not by value. A new device type needs its own
    // case here, otherwise it reaches the engine as Unknown.
    switch (deviceType) {
    case ZQDeviceItem::Camera:
        return ZQAgoraMediaDeviceType::VideoCapture;
    case ZQDeviceItem::Microphone:
        return ZQAgoraMediaDeviceType::AudioRecording;
    case ZQDeviceItem::Speaker:
        return ZQAgoraMediaDeviceType::AudioPlayout;
    default:
        return ZQAgoraMediaDeviceType::Unknown;
    }
}

// Asks the engine on the calling thread and returns the finished list, which setDefaultDevice
// depends on. Without an engine the list is empty.
ZQBaseLiveKit::DeviceList ZQAgoraLiveKit::enumerateDevicesOfType(ZQDeviceItem::Type type) const {
    if (!m_liveKit)
        return {};
    QList<std::pair<QString, QString>> idsAndNames;
    for (const ZQAgoraRtcDeviceInfo& device : m_liveKit->enumerateDevices(agoraDeviceType(type)))
        idsAndNames.append({device.deviceId, device.deviceName});
    return deviceItems(type, idsAndNames);
}

void ZQAgoraLiveKit::enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) {
    enumerateDevices(type, false, completion);
}

void ZQAgoraLiveKit::enumerateDevices(ZQDeviceItem::Type type, bool async,
                                      const DevicesCompletion& completion) {
    // The query holds the engine, not the session: it may run on a pool thread.
    listDevices(
        [engine = m_liveKit, type] {
            // The closure has its own copy of the engine pointer, so destroyEngine may reset
            // m_liveKit while the query is still running. If there was no engine at the time of
            // the call, no pairs are collected.
            QList<std::pair<QString, QString>> idsAndNames;
            if (engine) {
                for (const ZQAgoraRtcDeviceInfo& device : engine->enumerateDevices(agoraDeviceType(type)))
                    idsAndNames.append({device.deviceId, device.deviceName});
            }
            return deviceItems(type, idsAndNames);
        },
        async, completion);
}

// An item without an id is refused with -1 before the engine is considered, so that answer comes
// with or without an engine. Otherwise the result is the engine's code, or kNoEngine narrowed to
// 32 bits.
qint32 ZQAgoraLiveKit::setSelectedDevice(const ZQDeviceItem& device) {
    if (device.deviceId.isEmpty())
        return -1;
    if (!m_liveKit)
        return qint32(kNoEngine);
    return m_liveKit->setDevice(agoraDeviceType(device.deviceType), device.deviceId);
}

// ---- mixing and effects

void ZQAgoraLiveKit::audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) {
    if (!m_liveKit)
        return;
    m_liveKit->startAudioMixing(filePath, isLoopback, false, 1);
    // A position can be set only on a mix that has been started, so this call comes second. As an
    // int it reaches 2147483647 ms, a little under 25 days.
    m_liveKit->setAudioMixingPosition(int(positionMs));
}

void ZQAgoraLiveKit::pasueMix() {
    if (m_liveKit)
        m_liveKit->pauseAudioMixing();
}

void ZQAgoraLiveKit::resumeMix() {
    if (m_liveKit)
        m_liveKit->resumeAudioMixing();
}

// Ends the mix for good: after this resumeMix has nothing to continue, and audioPlayMixing must
// start it anew.
void ZQAgoraLiveKit::stopMix() {
    if (m_liveKit)
        m_liveKit->stopAudioMixing();
}

// soundId is the caller's own handle for the effect, and stopEffect needs the same number to end
// it. isPublish decides whether the remote users hear it too.
void ZQAgoraLiveKit::playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) {
    if (m_liveKit)
        m_liveKit->playEffect(int(soundId), filePath, int(loopCount), 1.0, 0.0, 100.0, isPublish);
}

void ZQAgoraLiveKit::stopEffect(qint64 soundId) {
    if (m_liveKit)
        m_liveKit->stopEffect(int(soundId));
}

// Touches effects only; a mix started with audioPlayMixing plays on.
void ZQAgoraLiveKit::stopAllEffects() {
    if (m_liveKit)
        m_liveKit->stopAllEffects();
}

// Sets the loudness of the recorded signal, so it changes what the others hear of this user and
// not the playback here.
void ZQAgoraLiveKit::changeVolumeLevel(qint64 level) {
    if (m_liveKit)
        m_liveKit->adjustRecordingSignalVolume(int(level));
}

// ---- ending

void ZQAgoraLiveKit::destroyEngine(const Completion& completion) {
    if (m_liveKit) {
        // Reports are stopped and the session's hold on the engine dropped before the shared
        // engine is destroyed. That way the teardown sends nothing to this session, and later
        // requests find m_liveKit empty.
        m_liveKit->resignDelegate(this);
        m_liveKit.reset();
    }
    // Runs even if this session holds no engine, because the engine is shared and belongs to
    // m_engines.
    m_engines.destroyAgoraEngine();
    // Follows the engine's destruction, so that the log files are handed over after the session
    // has finished with the engine.
    m_logs.upload();
    if (completion)
        completion(0);
}

// ---- engine reports

void ZQAgoraLiveKit::didOccurWarning(qint64 warningCode) {
    onMain([this, warningCode] {
        if (std::find(std::begin(kIgnoredWarnings), std::end(kIgnoredWarnings), warningCode) !=
            std::end(kIgnoredWarnings))
            return;
        recordAgoraSubEvent(QStringLiteral("WARNING"),
                            extra({{QStringLiteral("code"), double(warningCode)}}));
    });
}

void ZQAgoraLiveKit::didOccurError(qint64 errorCode) {
    onMain([this, errorCode] { handleError(errorCode); });
}

// Turns an engine code into a single event, by the first match: join time-out, microphone, camera,
// and a general engine error for the rest. The ERROR record is written after whichever event was
// sent. Code 10, for example, emits JoinFailed and then records {"extra": {"code": 10}}, provided
// the test below lets it pass.
void ZQAgoraLiveKit::handleError(qint64 code) {
    const ZQLiveSDKError error = ZQLiveSDKUtils::errorWith(code);
    // Two kinds of code end here with neither event nor record: 0, and those that errorWith
    // translates to 1.
    if (code == kNoError || error.code == 1)
        return;
    if (code == kJoinTimedOut) {
        emitEvent(ZQLiveKitEvent::JoinFailed);
    } else if (const auto microphone = ZQLiveSDKUtils::microPhoneErrorWith(code)) {
        emitEvent(ZQLiveKitEvent::MicrophoneError, QVariant::fromValue(*microphone));
    } else if (ZQLiveSDKUtils::isCameraError(code)) {
        // The message field is present even for a camera code without a text; it is then an empty
        // string.
        emitEvent(ZQLiveKitEvent::CameraError,
                  QJsonObject{{QStringLiteral("code"), double(code)},
                              {QStringLiteral("message"),
                               ZQLiveSDKUtils::cameraErrorMessageWith(code).value_or(QString())}});
    } else {
        emitEvent(ZQLiveKitEvent::EngineError, QVariant::fromValue(error));
    }
    recordAgoraSubEvent(QStringLiteral("ERROR"), extra({{QStringLiteral("code"), double(code)}}));
}

void ZQAgoraLiveKit::didJoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) {
    Q_UNUSED(channel)
    Q_UNUSED(elapsedMs)
    onMain([this, uid] {
        // The record below is written for whichever user is named, but only the session's own id
        // counts as its own join.
        if (uid == myselfId())
            reportOwnJoin();
        recordAgoraSubEvent(QStringLiteral("JOIN_CHANNEL_SUCCESS"),
                            extra({{QStringLiteral("uid"), double(uid)}}));
    });
}

void ZQAgoraLiveKit::didRejoinChannel(const QString& channel, quint64 uid, qint64 elapsedMs) {
    Q_UNUSED(channel)
    Q_UNUSED(elapsedMs)
    onMain([this, uid] {
        const QJsonObject props = extra({{QStringLiteral("uid"), double(uid)}});
        // Coming back under the own id means the connection has recovered, so the base class takes
        // over along with the properties. Only another user's id is recorded directly.
        if (uid == myselfId())
            reportConnectionRecovered(props);
        else
            recordAgoraSubEvent(QStringLiteral("REJOIN_CHANNEL_SUCCESS"), props);
    });
}

void ZQAgoraLiveKit::reportAudioVolumeIndicationOfSpeakers(const QList<ZQAgoraRtcAudioVolumeInfo>& speakers,
                                                           qint64 totalVolume) {
    // Copied into the session's own type before the change of thread, so the closure does not
    // refer to the engine's list.
    QList<ZQAudioVolumeInfo> infos;
    infos.reserve(speakers.size());
    for (const ZQAgoraRtcAudioVolumeInfo& speaker : speakers)
        infos.append({speaker.uid, speaker.volume});
    // The volume is raised to at least 0 before it becomes unsigned; -1 would otherwise turn into
    // 18446744073709551615.
    onMain([this, infos, totalVolume] { reportAudioVolumes(infos, quint64(qMax<qint64>(0, totalVolume))); });
}

void ZQAgoraLiveKit::didJoinedOfUid(quint64 uid, qint64 elapsedMs) {
    Q_UNUSED(elapsedMs)
    onMain([this, uid] {
        emitEvent(ZQLiveKitEvent::UserJoined, QVariant::fromValue(uid));
        recordAgoraSubEvent(QStringLiteral("USER_JOINED"), extra({{QStringLiteral("uid"), double(uid)}}));
    });
}

void ZQAgoraLiveKit::didOfflineOfUid(quint64 uid, ZQAgoraUserOfflineReason reason) {
    onMain([this, uid, reason] {
        // Listeners learn only who left. The reason goes into the record alone, as its code.
        emitEvent(ZQLiveKitEvent::UserOffline, QVariant::fromValue(uid));
        recordAgoraSubEvent(QStringLiteral("USER_OFFLINE"), extra({{QStringLiteral("code"), int(reason)},
                                                                   {QStringLiteral("uid"), double(uid)}}));
    });
}

void ZQAgoraLiveKit::didAudioMuted(bool muted, quint64 uid) {
    onMain([this, muted, uid] {
        // Each change is recorded for every role, while the event after it is emitted only when
        // the session's user is a teacher.
        recordAgoraSubEvent(
            QStringLiteral("USER_MUTE_AUDIO"),
            extra({{QStringLiteral("uid"), double(uid)}, {QStringLiteral("code"), muted ? 1 : 0}}));
        if (m_user.isTeacher())
            emitEvent(ZQLiveKitEvent::RemoteAudioMute, QJsonObject{{QStringLiteral("uid"), double(uid)},
                                                                   {QStringLiteral("mute"), muted ? 1 : 0}});
    });
}

void ZQAgoraLiveKit::didVideoMuted(bool muted, quint64 uid) {
    onMain([this, muted, uid] {
        // The statistics learn of the mute first, so listeners to the event find them up to date.
        // Unlike an audio mute, the event goes out for every role.
        videoMute(muted, qint64(uid));
        emitEvent(muted ? ZQLiveKitEvent::RemoteVideoOff : ZQLiveKitEvent::RemoteVideoOn,
                  QVariant::fromValue(uid));
    });
}

void ZQAgoraLiveKit::didLocalVideoEnabled(bool enabled, quint64 uid) {
    Q_UNUSED(enabled)
    Q_UNUSED(uid)
    onMain([this] { recordAgoraSubEvent(QStringLiteral("USER_ENABLE_VIDEO")); });
}

void ZQAgoraLiveKit::localVideoStats(const ZQAgoraRtcLocalVideoStats& stats) {
    onMain([this, stats] { saveLocalVideoStats(double(stats.sentBitrate), double(stats.sentFrameRate)); });
}

void ZQAgoraLiveKit::remoteVideoStats(const ZQAgoraRtcRemoteVideoStats& stats) {
    onMain([this, stats] {
        saveRemoteVideoStats(double(stats.receivedBitrate), double(stats.rendererOutputFrameRate), 0,
                             double(stats.width), double(stats.height), stats.uid);
    });
}

void ZQAgoraLiveKit::remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& stats) {
    onMain([this, stats] {
        saveAudioQuality(stats.uid, double(stats.quality), double(stats.networkTransportDelay),
                         double(stats.audioLossRate));
    });
}

void ZQAgoraLiveKit::reportRtcStats(const ZQAgoraChannelStats& stats) {
    // The class name is required: without it the call would find this class's own reportRtcStats,
    // which hides the base method and takes the engine's structure. Of that structure only the
    // total CPU use is passed on.
    onMain([this, stats] { ZQBaseLiveKit::reportRtcStats(stats.cpuTotalUsage); });
}

void ZQAgoraLiveKit::networkQuality(quint64 uid, qint64 txQuality, qint64 rxQuality) {
    onMain(
        [this, uid, txQuality, rxQuality] { saveNetworkForUser(uid, double(txQuality), double(rxQuality)); });
}

void ZQAgoraLiveKit::lastmileQuality(qint64 quality) {
    onMain([this, quality] {
        // A quality of 0 emits nothing. A negative one passes this test but is raised to 0 before
        // the conversion to unsigned, so -1 is rated as 0.
        if (quality != 0)
            emitEvent(ZQLiveKitEvent::LastMileQuality, QVariant::fromValue(ZQLiveSDKUtils::networkQualityWith(
                                                           quint64(qMax<qint64>(0, quality)))));
    });
}

void ZQAgoraLiveKit::rtcEngineCameraDidReady() {
    onMain([this] { reportCameraReady(); });
}

void ZQAgoraLiveKit::rtcEngineVideoDidStop() {
    onMain([this] { recordAgoraSubEvent(QStringLiteral("VIDEO_STOPPED")); });
}

void ZQAgoraLiveKit::rtcEngineConnectionDidInterrupted() {
    onMain([this] {
        // An interruption is passed to the base class and recorded here, whereas a lost connection
        // is left entirely to reportConnectionLost.
        liveKitInterupt();
        recordAgoraSubEvent(QStringLiteral("CONNECTION_INTERRUPTED"));
    });
}

void ZQAgoraLiveKit::rtcEngineConnectionDidLost() {
    onMain([this] { reportConnectionLost(); });
}

void ZQAgoraLiveKit::rtcEngineConnectionDidBanned() {
    // A ban is only recorded; no event tells listeners about it.
    onMain([this] { recordAgoraSubEvent(QStringLiteral("CONNECTION_BANNED")); });
}

void ZQAgoraLiveKit::didOccurStreamMessageErrorFromUid(quint64 uid, qint64 streamId, qint64 error,
                                                       qint64 missed, qint64 cached) {
    Q_UNUSED(streamId)
    Q_UNUSED(missed)
    Q_UNUSED(cached)
    onMain([this, uid, error] {
        // Keeps just the user and the error code of the failed message.
        recordAgoraSubEvent(
            QStringLiteral("STREAM_MESSAGE_ERROR"),
            extra({{QStringLiteral("uid"), double(uid)}, {QStringLiteral("code"), double(error)}}));
    });
}

void ZQAgoraLiveKit::didAudioRouteChanged() {
    onMain([this] { recordAgoraSubEvent(QStringLiteral("AUDIO_DEVICE_STATE_CHANGED")); });
}

void ZQAgoraLiveKit::videoSizeChangedOfUid(quint64 uid, QSize size, qint64 rotation) {
    onMain([this, uid, size, rotation] {
        // Keyed by user, so a new size replaces the old one: if user 7 goes from 320x180 to
        // 640x360, a single entry "7" with the larger size remains. Nothing is emitted or recorded
        // at this point.
        m_videoSizeChange.insert(QString::number(uid),
                                 QJsonObject{{QStringLiteral("uid"), double(uid)},
                                             {QStringLiteral("sizeWidth"), size.width()},
                                             {QStringLiteral("sizeHeight"), size.height()},
                                             {QStringLiteral("rotation"), double(rotation)}});
    });
}
