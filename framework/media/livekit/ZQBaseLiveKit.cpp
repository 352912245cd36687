/*
 * Carries what the engine adapters share: default answers for unsupported operations, timers for a
 * camera or microphone that gives no signal, the connection state, and the way to the statistics
 * helper and the owner. An adapter calls the report methods from the engine's thread; they hand
 * their work to the main thread, update the state there, record it with the helper and send an
 * event through livKitCallback. The joined flag, the watchdog list and the silence timer have no
 * lock, so they must be touched on the main thread only. Leaving and destroying cancel the timers
 * before the adapter's engine step is called.
 */
#include "ZQBaseLiveKit.h"

#include "media/sdk/ZQLiveSDKUtils.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQTimerSource.h"
#include "platform/threading/ZQWorkerThread.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"

#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcLiveKit, "tandeo.media.livekit")

namespace {
// The engine codes behind "no camera" and each engine's "microphone silent".
constexpr qint64 kCameraStartFailure = 1003;
constexpr qint64 kAgoraRecordingFailure = 1018;
constexpr qint64 kTencentMicrophoneFailure = -1302;
} // namespace

ZQBaseLiveKit::ZQBaseLiveKit(quint64 uid, const QString& channelId, qint64 type,
                             ZQLiveKitQosHelper::Services services, ZQNotificationCenter& notifications,
                             ZQBaseLiveKitOptions options, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_myselfId(uid)
    , m_channelId(channelId)
    , m_type(type)
    , m_qosHelper(std::make_unique<ZQLiveKitQosHelper>(uid, channelId, type, std::move(services)))
    , m_notifications(notifications)
    , m_options(options)
    , m_timers(timers)
    , m_audioTimer(timers, this) {
    m_qosHelper->setDelegate(this);
    // The observer captures this session, so the destructor has to remove it; otherwise a later
    // tick would call into a destroyed object.
    m_notifications.addObserver(QLatin1String(ZQNotificationNames::TraceTime), this,
                                [this](const ZQNotification&) { onTraceTimeNotification(); });
}

ZQBaseLiveKit::~ZQBaseLiveKit() {
    m_notifications.removeObserver(this);
}

// The event is captured by copy because the caller's reference may be gone when the handler runs.
// The handler is looked up at that moment, so one replaced in between gets the event.
void ZQBaseLiveKit::livKitCallback(const ZQLiveKitEvent& event) {
    ZQMainThread::run(this, [this, event] {
        if (m_eventHandler)
            m_eventHandler(event);
    });
}

void ZQBaseLiveKit::emitEvent(quint64 code, const QVariant& payload) {
    livKitCallback(ZQLiveKitEvent(code, payload));
}

// ---- what the interface itself answers

void ZQBaseLiveKit::loadLiveKit(const Completion& completion) {
    if (completion)
        completion(-1);
}

void ZQBaseLiveKit::loadLiveKit(const QString& appId, const Completion& completion) {
    Q_UNUSED(appId)
    if (completion)
        completion(-1);
}

qint64 ZQBaseLiveKit::setupLocalPreview(QObject* canvas) {
    Q_UNUSED(canvas)
    return -1;
}

qint64 ZQBaseLiveKit::joinLiveChannel(quint64 uid) {
    Q_UNUSED(uid)
    return -1;
}

qint64 ZQBaseLiveKit::leaveLiveChannel() {
    // The cancellation is handed over before the engine is asked to leave, so that a pending
    // watchdog does not report a camera failure for a channel being left. The engine step itself
    // runs on the calling thread, which gets its result.
    ZQMainThread::run(this, [this] { cancelTimers(); });
    return leaveEngineChannel();
}

qint64 ZQBaseLiveKit::setupRemoteCanvas(QObject* canvas, quint64 uid) {
    Q_UNUSED(canvas)
    Q_UNUSED(uid)
    return -1;
}

qint64 ZQBaseLiveKit::setAudioEnable(bool enabled) {
    Q_UNUSED(enabled)
    return -1;
}

qint64 ZQBaseLiveKit::setVideoEnable(bool enabled) {
    Q_UNUSED(enabled)
    return -1;
}

qint64 ZQBaseLiveKit::muteLocalStream(qint64 streamType, bool mute) {
    Q_UNUSED(streamType)
    Q_UNUSED(mute)
    return -1;
}

qint64 ZQBaseLiveKit::muteRemoteStream(qint64 streamType, quint64 uid, bool mute) {
    Q_UNUSED(streamType)
    Q_UNUSED(uid)
    Q_UNUSED(mute)
    return -1;
}

// The answer is nullopt, not an empty list: callers can tell "no listing supported" from "no
// devices found".
void ZQBaseLiveKit::enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) {
    Q_UNUSED(type)
    if (completion)
        completion(std::nullopt);
}

qint32 ZQBaseLiveKit::setSelectedDevice(const ZQDeviceItem& device) {
    Q_UNUSED(device)
    return -1;
}

void ZQBaseLiveKit::audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) {
    Q_UNUSED(filePath)
    Q_UNUSED(isLoopback)
    Q_UNUSED(positionMs)
}

void ZQBaseLiveKit::playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) {
    Q_UNUSED(soundId)
    Q_UNUSED(filePath)
    Q_UNUSED(loopCount)
    Q_UNUSED(isPublish)
}

void ZQBaseLiveKit::stopEffect(qint64 soundId) {
    Q_UNUSED(soundId)
}

void ZQBaseLiveKit::changeVolumeLevel(qint64 level) {
    Q_UNUSED(level)
}

void ZQBaseLiveKit::destroyLiveKit(const Completion& completion) {
    // Same order as in leaveLiveChannel. The completion goes to the adapter's destroyEngine, which
    // is responsible for calling it.
    ZQMainThread::run(this, [this] { cancelTimers(); });
    destroyEngine(completion);
}

void ZQBaseLiveKit::destroyEngine(const Completion& completion) {
    if (completion)
        completion(-1);
}

void ZQBaseLiveKit::changeRemoteStreamOf(quint64 uid, bool isHighLevel) {
    Q_UNUSED(uid)
    Q_UNUSED(isHighLevel)
}

qint64 ZQBaseLiveKit::restoreVideoEncoderConfigration() {
    return -1;
}

qint64 ZQBaseLiveKit::configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) {
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(frameRate)
    Q_UNUSED(bitRate)
    return -1;
}

// ---- the statistics helper, on the main thread

void ZQBaseLiveKit::fetchBackdoorIfNeed() {
    ZQMainThread::run(this, [this] { m_qosHelper->fetchBackdoorIfNeed(); });
}

void ZQBaseLiveKit::heartBeat() {
    ZQMainThread::run(this, [this] { m_qosHelper->heartBeat(); });
}

void ZQBaseLiveKit::saveNetworkForUser(quint64 uid, double txQuality, double rxQuality) {
    // The arguments are captured by copy, here and in the forwards below, since an engine thread
    // may have returned from the call before the main thread gets to it.
    ZQMainThread::run(this, [=, this] { m_qosHelper->saveNetworkForUser(uid, txQuality, rxQuality); });
}

void ZQBaseLiveKit::saveLocalVideoStats(double sentBitrate, double sentFrameRate) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->saveLocalVideoStats(sentBitrate, sentFrameRate); });
}

void ZQBaseLiveKit::saveRemoteVideoStats(double receivedBitrate, double receivedFrameRate, double delay,
                                         double width, double height, quint64 uid) {
    ZQMainThread::run(this, [=, this] {
        m_qosHelper->saveRemoteVideoStats(receivedBitrate, receivedFrameRate, delay, width, height, uid);
    });
}

void ZQBaseLiveKit::reportRtcStats(std::optional<double> cpuTotalUsage) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->reportRtcStats(cpuTotalUsage); });
}

void ZQBaseLiveKit::saveAudioQuality(quint64 uid, double quality, double delay, double lost) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->saveAudioQuality(uid, quality, delay, lost); });
}

void ZQBaseLiveKit::videoMute(bool muted, qint64 uid) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->videoMute(muted, uid); });
}

void ZQBaseLiveKit::reportSystemQuality() {
    ZQMainThread::run(this, [this] { m_qosHelper->reportSystemQuality(); });
}

void ZQBaseLiveKit::liveKitInterupt() {
    ZQMainThread::run(this, [this] { m_qosHelper->liveKitInterupt(); });
}

void ZQBaseLiveKit::liveKitResume() {
    ZQMainThread::run(this, [this] { m_qosHelper->liveKitResume(); });
}

void ZQBaseLiveKit::recordQoSEvent(const QString& subEvent) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->recordQoSEvent(subEvent); });
}

void ZQBaseLiveKit::recordQosAgora(const QString& subEvent, const QJsonObject& props, bool isTrace) {
    ZQMainThread::run(this, [=, this] { m_qosHelper->recordQosAgora(subEvent, props, isTrace); });
}

void ZQBaseLiveKit::collectLiveKitInfo() {
    ZQMainThread::run(this, [this] { m_qosHelper->collectLiveKitInfo(); });
}

std::optional<double> ZQBaseLiveKit::totalCpuUsage() const {
    std::optional<double> usage;
    // The local is captured by reference, which needs the blocking call: with run, this method
    // could return before the value is written.
    ZQMainThread::call([&] { usage = m_qosHelper->totalCpuUsage(); });
    return usage;
}

void ZQBaseLiveKit::onTraceTimeNotification() {
    heartBeat();
}

// ---- engine reports

QString ZQBaseLiveKit::vendorWord() const {
    // Any type other than Tencent is treated as Agora, here and in the volume ceiling and the
    // microphone failure code.
    return m_type == Tencent ? QStringLiteral("TENCENT") : QStringLiteral("AGORA");
}

quint64 ZQBaseLiveKit::volumeCeiling() const {
    // The engines use different volume scales: 100 is full volume for Tencent, 255 for Agora.
    return m_type == Tencent ? 100 : 255;
}

void ZQBaseLiveKit::recordAgoraSubEvent(const QString& subEvent, const QJsonObject& props) {
    recordQosAgora(vendorWord() + u'_' + subEvent, props);
}

// Each preview gets a watchdog of its own. With the default 5000 ms, previews started at 0 and
// 2000 ms report at 5000 and 7000 ms unless the camera becomes ready first. The shared cell lets
// the callback learn its own id, which is filled in after the callback was created.
void ZQBaseLiveKit::scheduleCaptureWatchdog() {
    ZQMainThread::run(this, [this] {
        // The id is known only once the start returned; the watchdog fires later.
        auto id = std::make_shared<ZQTimerSource::TimerId>(0);
        *id = m_timers.start(this, m_options.cameraWatchdogMs, false,
                             [this, id] { captureDeviceFailure(*id); });
        m_captureWatchdogs.append(*id);
    });
}

void ZQBaseLiveKit::captureDeviceFailure(ZQTimerSource::TimerId watchdog) {
    // A fired watchdog takes itself off the list, so the list holds pending ones only and a later
    // cancel does not reach for a spent id.
    m_captureWatchdogs.removeOne(watchdog);
    emitEvent(ZQLiveKitEvent::CameraNotReady,
              QVariant::fromValue(ZQLiveSDKUtils::errorWith(kCameraStartFailure)));
}

void ZQBaseLiveKit::reportCameraReady() {
    ZQMainThread::run(this, [this] {
        // One ready camera clears every pending watchdog, not just the latest, and does so before
        // the owner hears of it, so no failure from an earlier preview follows.
        cancelCaptureWatchdogs();
        recordAgoraSubEvent(QStringLiteral("CAMERA_READY"));
        emitEvent(ZQLiveKitEvent::CameraReady);
    });
}

void ZQBaseLiveKit::reportAudioVolumes(const QList<ZQAudioVolumeInfo>& speakers, quint64 totalVolume) {
    ZQMainThread::run(this, [this, speakers, totalVolume] {
        auto event = std::make_shared<ZQJSIndicateAudioEvent>();
        event->eventName = ZQJSIndicateAudioEvent::eventKey();
        event->totalVolume = qint64(totalVolume);
        // Kept optional so that a report without the own user differs from one with own volume 0:
        // the former leaves the silence timer as it is.
        std::optional<quint64> ownVolume;
        for (const ZQAudioVolumeInfo& speaker : speakers) {
            // The first entry with uid 0 decides the own volume; further ones are still passed on
            // as indicators. On Agora an own volume of 40 stops the timer, while 300 lies above
            // the ceiling and changes nothing.
            if (speaker.uid == 0 && !ownVolume)
                ownVolume = speaker.volume;
            ZQJSBridgeAudioIndicator indicator;
            indicator.uid = speaker.uid;
            indicator.volume = speaker.volume;
            event->indicators.append(indicator);
        }
        // Silence restarts the timer; a voice within the engine's range stops it.
        if (ownVolume && *ownVolume == 0)
            startAudioTimer();
        else if (ownVolume && *ownVolume <= volumeCeiling())
            stopAudioTimer();
        // The payload is stored as the base event pointer type, so a receiver has to read it from
        // the variant as ZQJSBridgeEventPtr, not as the concrete event.
        emitEvent(ZQLiveKitEvent::AudioVolume, QVariant::fromValue<ZQJSBridgeEventPtr>(event));
    });
}

void ZQBaseLiveKit::startAudioTimer() {
    m_audioTimer.start(m_options.microphoneSilenceMs, false, [this] { recordingDeviceFailure(); });
}

void ZQBaseLiveKit::stopAudioTimer() {
    m_audioTimer.stop();
}

bool ZQBaseLiveKit::isAudioTimerActive() const {
    return m_audioTimer.isActive();
}

void ZQBaseLiveKit::recordingDeviceFailure() {
    // The code depends on the engine: -1302 for Tencent, otherwise 1018. The event itself is the
    // same for both.
    const qint64 code = m_type == Tencent ? kTencentMicrophoneFailure : kAgoraRecordingFailure;
    emitEvent(ZQLiveKitEvent::MicrophoneSilent, QVariant::fromValue(ZQLiveSDKUtils::errorWith(code)));
}

void ZQBaseLiveKit::cancelTimers() {
    cancelCaptureWatchdogs();
    stopAudioTimer();
}

void ZQBaseLiveKit::cancelCaptureWatchdogs() {
    // The exchange empties the member before the loop starts, so the loop walks its own list and
    // the member is already clear while the timers are cancelled.
    for (const ZQTimerSource::TimerId watchdog : std::exchange(m_captureWatchdogs, {}))
        m_timers.cancel(watchdog);
}

void ZQBaseLiveKit::reportOwnJoin() {
    ZQMainThread::run(this, [this] {
        // Set before the event, so the owner's handler finds the session joined; the flag also
        // decides whether a later loss counts as a dropped connection.
        m_mySelfHasJoin = true;
        emitEvent(ZQLiveKitEvent::ConnectionUp);
    });
}

void ZQBaseLiveKit::reportConnectionLost() {
    ZQMainThread::run(this, [this] {
        // The flag is read and cleared in one step. After a join, the first loss records the drop
        // and sends the event; a second one without a rejoin between them records only the
        // CONNECTION_LOST sub-event.
        const bool wasJoined = std::exchange(m_mySelfHasJoin, false);
        if (wasJoined)
            recordQoSEvent(vendorWord() + QStringLiteral("_DROP_CONNECTION"));
        recordAgoraSubEvent(QStringLiteral("CONNECTION_LOST"));
        if (wasJoined)
            emitEvent(ZQLiveKitEvent::ConnectionLost);
    });
}

void ZQBaseLiveKit::reportConnectionRecovered(const QJsonObject& rejoinProps) {
    ZQMainThread::run(this, [this, rejoinProps] {
        // Joined again, so that the next loss counts as a new drop and reaches the owner.
        m_mySelfHasJoin = true;
        recordQoSEvent(vendorWord() + QStringLiteral("_DROP_RECONNECT"));
        liveKitResume();
        recordAgoraSubEvent(QStringLiteral("REJOIN_CHANNEL_SUCCESS"), rejoinProps);
        // Last: the owner may end the session when it hears of it.
        emitEvent(ZQLiveKitEvent::ConnectionUp);
    });
}

// ---- device lists

ZQBaseLiveKit::DeviceList ZQBaseLiveKit::deviceItems(ZQDeviceItem::Type type,
                                                     const QList<std::pair<QString, QString>>& idsAndNames) {
    DeviceList devices;
    devices.reserve(idsAndNames.size());
    for (const auto& [id, name] : idsAndNames)
        devices.append(ZQDeviceItem{id, name, type});
    return devices;
}

void ZQBaseLiveKit::listDevices(std::function<DeviceList()> query, bool async,
                                const DevicesCompletion& completion) {
    if (!completion || !query)
        return;
    // The synchronous form runs the query on the calling thread and blocks it until the engine has
    // answered.
    if (!async) {
        completion(query());
        return;
    }
    // The job owns the query and a copy of the completion and refers to no session, so the session
    // may end while the query runs. The completion is posted without an owner to tie it to, so it
    // has to cope with the session being gone.
    ZQWorkerThread::runPooled([query = std::move(query), completion] {
        const DeviceList devices = query();
        ZQMainThread::post([completion, devices] { completion(devices); });
    });
}
