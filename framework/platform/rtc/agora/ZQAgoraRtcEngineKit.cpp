/*
 * Puts an Agora-style interface in front of ZQRtcLocalEngine. Calls go down through a shared
 * pointer fetched afresh each time, with arguments checked or translated into the engine's types
 * and the engine's int result handed back. Reports come up through the Reporter, which the engine
 * knows as its observer and which passes them to the current delegate or to a one-shot join or
 * leave block. The kit and the Reporter each have their own mutex: one guards the engine pointer,
 * the other the delegate and blocks. After end() the engine pointer is null for good, and calls
 * that need it answer NotInitialized.
 */
#include "ZQAgoraRtcEngineKit.h"

#include "ZQAgoraRtcVideoCanvas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAgoraEngine, "tandeo.rtc.agora")

namespace {

// Kinds without an engine counterpart give nullopt, which enumerateDevices turns into an empty
// list and setDevice into InvalidArgument.
std::optional<ZQRtc::DeviceKind> deviceKind(ZQAgoraMediaDeviceType type) {
    switch (type) {
    case ZQAgoraMediaDeviceType::AudioPlayout:
        return ZQRtc::DeviceKind::Speaker;
    case ZQAgoraMediaDeviceType::AudioRecording:
        return ZQRtc::DeviceKind::Microphone;
    case ZQAgoraMediaDeviceType::VideoCapture:
        return ZQRtc::DeviceKind::Camera;
    default:
        return std::nullopt;
    }
}

// The numbers agree with the ones onRemoteVideoStats reports: 0 for the high stream, 1 for the low
// one. Any other number, 2 for instance, gives nullopt and the callers answer InvalidArgument.
std::optional<ZQRtc::StreamType> streamType(int type) {
    if (type == 0)
        return ZQRtc::StreamType::High;
    if (type == 1)
        return ZQRtc::StreamType::Low;
    return std::nullopt;
}

} // namespace

// The engine's reports turned into the delegate's, on the engine's thread.
class ZQAgoraRtcEngineKit::Reporter : public ZQRtcLocalEngine::Observer {
public:
    // The delegate is not owned, so it must resign or be replaced before it is deleted. Null stops
    // the reports.
    void setDelegate(ZQAgoraRtcEngineDelegate* delegate) {
        QMutexLocker locker(&m_mutex);
        m_delegate = delegate;
    }
    // Clears the delegate only while it is still the current one, so an old delegate that resigns
    // late does not cut off its successor. Because reports run under the same mutex, this waits
    // for one in progress, and once it returns no further report reaches the resigned delegate.
    void resignDelegate(ZQAgoraRtcEngineDelegate* delegate) {
        QMutexLocker locker(&m_mutex);
        if (m_delegate == delegate)
            m_delegate = nullptr;
    }
    void setJoinSuccess(JoinSuccess block) {
        QMutexLocker locker(&m_mutex);
        m_joinSuccess = std::move(block);
    }
    void setLeaveBlock(std::function<void()> block) {
        QMutexLocker locker(&m_mutex);
        m_leaveBlock = std::move(block);
    }

    // A waiting join block takes the place of didJoinChannel: the delegate hears of the join only
    // when there is no block.
    void onJoinedChannel(const QString& channel, quint64 uid, int elapsedMs) override {
        QMutexLocker locker(&m_mutex);
        if (m_joinSuccess)
            std::exchange(m_joinSuccess, {})(channel, uid, elapsedMs);
        else if (m_delegate)
            m_delegate->didJoinChannel(channel, uid, elapsedMs);
    }
    void onRejoinedChannel(const QString& channel, quint64 uid, int elapsedMs) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didRejoinChannel(channel, uid, elapsedMs); });
    }
    // The delegate interface has no report for leaving, so without a block nobody is told.
    void onLeftChannel() override {
        QMutexLocker locker(&m_mutex);
        if (m_leaveBlock)
            std::exchange(m_leaveBlock, {})();
    }
    void onRemoteJoined(quint64 uid, int elapsedMs) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didJoinedOfUid(uid, elapsedMs); });
    }
    void onRemoteOffline(quint64 uid, ZQRtc::OfflineReason reason) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) {
            // Converted by number, so both enums must keep the same values for the same reasons.
            d.didOfflineOfUid(uid, ZQAgoraUserOfflineReason(int(reason)));
        });
    }
    void onRemoteAudioMuted(quint64 uid, bool muted) override {
        // The delegate takes the flag first and the uid second, the reverse of the observer's
        // order. A bool and an integer convert into each other silently, so swapped arguments
        // would still compile.
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didAudioMuted(muted, uid); });
    }
    void onRemoteVideoMuted(quint64 uid, bool muted) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didVideoMuted(muted, uid); });
    }
    void onRemoteVideoEnabled(quint64 uid, bool enabled) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didLocalVideoEnabled(enabled, uid); });
    }
    void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int totalVolume) override {
        // Built before tell() takes the lock, so the mutex is not held while the list is copied.
        QList<ZQAgoraRtcAudioVolumeInfo> infos;
        for (const ZQRtc::Speaker& s : speakers)
            infos.append({s.uid, quint64(s.volume)});
        tell([&](ZQAgoraRtcEngineDelegate& d) {
            d.reportAudioVolumeIndicationOfSpeakers(infos, totalVolume);
        });
    }
    void onLocalVideoStats(const ZQRtc::LocalVideoStats& s) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.localVideoStats({s.sentBitrateKbps, s.sentFrameRate}); });
    }
    void onRemoteVideoStats(const ZQRtc::RemoteVideoStats& s) override {
        // Filled by position: a field added or moved in the target struct must be followed here.
        // The last value is the stream number that streamType reads, 1 for low and 0 otherwise.
        const ZQAgoraRtcRemoteVideoStats stats{s.uid,
                                               s.width,
                                               s.height,
                                               s.receivedBitrateKbps,
                                               s.rendererOutputFrameRate,
                                               s.stream == ZQRtc::StreamType::Low ? 1 : 0};
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.remoteVideoStats(stats); });
    }
    void onRemoteAudioStats(const ZQRtc::RemoteAudioStats& s) override {
        const ZQAgoraRtcRemoteAudioStats stats{s.uid, s.quality, s.networkTransportDelayMs, s.audioLossRate};
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.remoteAudioStats(stats); });
    }
    void onChannelStats(const ZQRtc::ChannelStats& s) override {
        const ZQAgoraChannelStats stats{s.users, s.txBytes, s.rxBytes, s.cpuTotalUsage};
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.reportRtcStats(stats); });
    }
    void onNetworkQuality(quint64 uid, int tx, int rx) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.networkQuality(uid, tx, rx); });
    }
    void onLastmileQuality(int quality) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.lastmileQuality(quality); });
    }
    void onCameraReady() override {
        tell([](ZQAgoraRtcEngineDelegate& d) { d.rtcEngineCameraDidReady(); });
    }
    void onLocalVideoStopped() override {
        tell([](ZQAgoraRtcEngineDelegate& d) { d.rtcEngineVideoDidStop(); });
    }
    void onVideoSizeChanged(quint64 uid, QSize size, int rotation) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.videoSizeChangedOfUid(uid, size, rotation); });
    }
    void onConnectionInterrupted() override {
        tell([](ZQAgoraRtcEngineDelegate& d) { d.rtcEngineConnectionDidInterrupted(); });
    }
    void onConnectionLost() override {
        tell([](ZQAgoraRtcEngineDelegate& d) { d.rtcEngineConnectionDidLost(); });
    }
    void onError(int code) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didOccurError(code); });
    }
    void onWarning(int code) override {
        tell([&](ZQAgoraRtcEngineDelegate& d) { d.didOccurWarning(code); });
    }
    void onAudioDevicesChanged() override {
        tell([](ZQAgoraRtcEngineDelegate& d) { d.didAudioRouteChanged(); });
    }

private:
    // Runs the report at once and under the mutex, which keeps the delegate from being replaced
    // halfway and lets the callers' lambdas capture their arguments by reference. QMutex is not
    // recursive by default, so a delegate must not call setDelegate or resignDelegate from within
    // a report, nor anything else that locks this mutex, such as storing a join or leave block.
    void tell(const std::function<void(ZQAgoraRtcEngineDelegate&)>& report) {
        QMutexLocker locker(&m_mutex);
        if (m_delegate)
            report(*m_delegate);
    }

    QMutex m_mutex;
    ZQAgoraRtcEngineDelegate* m_delegate = nullptr;
    JoinSuccess m_joinSuccess;
    std::function<void()> m_leaveBlock;
};

// Detaches the kit from its engine. A second call finds no engine and does nothing. Calls on other
// threads that already fetched the engine keep it alive and finish against it.
void ZQAgoraRtcEngineKit::end() {
    std::shared_ptr<ZQRtcLocalEngine> engine;
    {
        // The lock covers only the swap. Detaching the observer, and destroying the engine if this
        // was the last reference, happen after it is released, so engine() is not blocked
        // meanwhile.
        QMutexLocker locker(&m_mutex);
        engine = std::exchange(m_engine, nullptr);
    }
    if (engine)
        engine->setObserver(nullptr);
}

QString ZQAgoraRtcEngineKit::getSdkVersion() {
    return ZQRtcLocalEngine::version();
}

ZQAgoraRtcEngineKit::ZQAgoraRtcEngineKit(std::shared_ptr<ZQRtcLocalHub> hub, const QString& appId,
                                         ZQRtcLocalEngineOptions options)
    : m_appId(appId)
    , m_engine(std::make_shared<ZQRtcLocalEngine>(std::move(hub), options))
    , m_reporter(std::make_unique<Reporter>()) {
    // The engine gets a plain pointer to the Reporter, which the kit owns; that is why both end()
    // and the destructor take it back.
    m_engine->setObserver(m_reporter.get());
}

// Whoever called engine() may still hold a reference, so the engine can outlive the kit. It must
// let go of the Reporter before the members are destroyed. After end() this has already been done.
ZQAgoraRtcEngineKit::~ZQAgoraRtcEngineKit() {
    if (m_engine)
        m_engine->setObserver(nullptr);
}

// Returns a counted copy, so the engine stays alive for the whole call even if end() runs on
// another thread. The lock is gone again on return, so the kit does not hold it while calling the
// engine or locking the Reporter.
std::shared_ptr<ZQRtcLocalEngine> ZQAgoraRtcEngineKit::engine() const {
    QMutexLocker locker(&m_mutex);
    return m_engine;
}

bool ZQAgoraRtcEngineKit::isDestroyed() const {
    return !engine();
}

void ZQAgoraRtcEngineKit::setDelegate(ZQAgoraRtcEngineDelegate* delegate) {
    m_reporter->setDelegate(delegate);
}

void ZQAgoraRtcEngineKit::resignDelegate(ZQAgoraRtcEngineDelegate* delegate) {
    m_reporter->resignDelegate(delegate);
}

// Declares `e` and leaves the calling method with NotInitialized when end() has run. It expands to
// two statements, the second completed by the caller's semicolon, so it belongs at the top level
// of a body and never as the unbraced branch of an if.
#define ZQ_WITH_ENGINE(e)                                                                                    \
    const std::shared_ptr<ZQRtcLocalEngine> e = engine();                                                    \
    if (!e)                                                                                                  \
    return ZQRtc::NotInitialized

int ZQAgoraRtcEngineKit::setChannelProfile(int profile) {
    ZQ_WITH_ENGINE(e);
    // Only checks the number, without passing it to the engine: 0 and 1 give Ok, 2 gives
    // InvalidArgument.
    return profile == 0 || profile == 1 ? ZQRtc::Ok : ZQRtc::InvalidArgument;
}

int ZQAgoraRtcEngineKit::setClientRole(int role) {
    ZQ_WITH_ENGINE(e);
    // Checked like the profile but counted from 1, so role 0 is refused.
    return role == 1 || role == 2 ? ZQRtc::Ok : ZQRtc::InvalidArgument;
}

int ZQAgoraRtcEngineKit::enableDualStreamMode(bool enabled) {
    ZQ_WITH_ENGINE(e);
    return e->enableDualStream(enabled);
}

// Acts on at most one setting per call: a low-stream object is applied and returned from before
// the echo setting is looked at. Text that is not a JSON object gives InvalidArgument, while an
// object with neither key gives Ok and changes nothing.
int ZQAgoraRtcEngineKit::setParameters(const QString& json) {
    ZQ_WITH_ENGINE(e);
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return ZQRtc::InvalidArgument;
    const QJsonObject parameters = document.object();
    const QJsonValue low = parameters.value(QLatin1String("che.video.lowBitRateStreamParameter"));
    if (low.isObject()) {
        const QJsonObject p = low.toObject();
        ZQRtc::VideoEncoding encoding;
        // toInt() gives 0 for a field that is absent or not a number, so an incomplete object
        // reaches the engine with zeros in it.
        encoding.size =
            QSize(p.value(QLatin1String("width")).toInt(), p.value(QLatin1String("height")).toInt());
        encoding.frameRate = p.value(QLatin1String("frameRate")).toInt();
        encoding.bitrateKbps = p.value(QLatin1String("bitRate")).toInt();
        return e->setLowStreamEncoding(encoding);
    }
    const QJsonValue aec = parameters.value(QLatin1String("che.audio.enable.aec"));
    // Only a JSON true or false counts; a number such as 1 is passed over and the call still ends
    // in Ok.
    if (aec.isBool())
        return e->setEchoCancellation(aec.toBool());
    return ZQRtc::Ok;
}

int ZQAgoraRtcEngineKit::setRemoteDefaultVideoStreamType(int type) {
    ZQ_WITH_ENGINE(e);
    const std::optional<ZQRtc::StreamType> stream = streamType(type);
    return stream ? e->setRemoteDefaultStream(*stream) : int(ZQRtc::InvalidArgument);
}

int ZQAgoraRtcEngineKit::setVideoEncoderConfiguration(const ZQAgoraVideoEncoderConfiguration& config) {
    ZQ_WITH_ENGINE(e);
    return e->setVideoEncoding({config.dimensions, int(config.frameRate), int(config.bitrate)});
}

int ZQAgoraRtcEngineKit::enableAudioVolumeIndication(int intervalMs, int smooth) {
    ZQ_WITH_ENGINE(e);
    return e->enableVolumeIndication(intervalMs, smooth);
}

int ZQAgoraRtcEngineKit::setLogFile(const QString& path) {
    ZQ_WITH_ENGINE(e);
    return e->setLogFile(path);
}

int ZQAgoraRtcEngineKit::enableVideo() {
    ZQ_WITH_ENGINE(e);
    return e->enableVideo(true);
}

int ZQAgoraRtcEngineKit::disableVideo() {
    ZQ_WITH_ENGINE(e);
    return e->enableVideo(false);
}

int ZQAgoraRtcEngineKit::enableAudio() {
    ZQ_WITH_ENGINE(e);
    return e->enableAudio(true);
}

int ZQAgoraRtcEngineKit::disableAudio() {
    ZQ_WITH_ENGINE(e);
    return e->enableAudio(false);
}

int ZQAgoraRtcEngineKit::enableWebSdkInteroperability(bool enabled) {
    ZQ_WITH_ENGINE(e);
    // Every participant of the local engine takes the same streams already.
    Q_UNUSED(enabled)
    return ZQRtc::Ok;
}

int ZQAgoraRtcEngineKit::setupLocalVideo(const ZQAgoraRtcVideoCanvas* canvas) {
    ZQ_WITH_ENGINE(e);
    // No canvas means no local view: the engine is given an empty reference. The canvas is read
    // during the call and no pointer to it is kept.
    if (!canvas)
        return e->setLocalView({}, ZQRtcVideoRenderTarget::Hidden, false);
    return e->setLocalView(canvas->view, canvas->renderMode, false);
}

int ZQAgoraRtcEngineKit::startPreview() {
    ZQ_WITH_ENGINE(e);
    return e->startPreview();
}

int ZQAgoraRtcEngineKit::stopPreview() {
    ZQ_WITH_ENGINE(e);
    return e->stopPreview();
}

int ZQAgoraRtcEngineKit::setupRemoteVideo(const ZQAgoraRtcVideoCanvas* canvas) {
    ZQ_WITH_ENGINE(e);
    // Unlike the local view, null cannot mean "clear" here, because the uid that says whose view
    // is meant comes with the canvas.
    if (!canvas)
        return ZQRtc::InvalidArgument;
    return e->setRemoteView(canvas->uid, canvas->view, canvas->renderMode);
}

int ZQAgoraRtcEngineKit::joinChannelByToken(const QString& token, const QString& channelId,
                                            const QString& info, quint64 uid, JoinSuccess joinSuccess) {
    ZQ_WITH_ENGINE(e);
    Q_UNUSED(info)
    if (e->isJoined())
        return ZQRtc::JoinRejected;
    // Stored before join(), since the report comes on the engine's thread and could otherwise
    // arrive before the block is in place. An empty block also replaces one left over from an
    // earlier attempt. The check for a running channel comes first, so a refused call leaves the
    // stored block alone.
    m_reporter->setJoinSuccess(std::move(joinSuccess));
    return e->join(channelId, uid, {ZQRtc::ChannelSpace::Agora, token});
}

int ZQAgoraRtcEngineKit::leaveChannel(std::function<void()> leaveChannelBlock) {
    ZQ_WITH_ENGINE(e);
    // Outside a channel the block is dropped without being called. Otherwise it would wait in the
    // Reporter and fire at the end of some later channel. As with joining, it is stored before the
    // engine is asked to leave.
    if (e->isJoined())
        m_reporter->setLeaveBlock(std::move(leaveChannelBlock));
    return e->leave();
}

int ZQAgoraRtcEngineKit::enableLocalVideo(bool enabled) {
    ZQ_WITH_ENGINE(e);
    return e->enableLocalVideo(enabled);
}

int ZQAgoraRtcEngineKit::muteLocalVideoStream(bool muted) {
    ZQ_WITH_ENGINE(e);
    return e->muteLocalVideo(muted);
}

int ZQAgoraRtcEngineKit::muteLocalAudioStream(bool muted) {
    ZQ_WITH_ENGINE(e);
    return e->muteLocalAudio(muted);
}

int ZQAgoraRtcEngineKit::muteRemoteAudioStream(quint64 uid, bool muted) {
    ZQ_WITH_ENGINE(e);
    return e->muteRemoteAudio(uid, muted);
}

int ZQAgoraRtcEngineKit::muteRemoteVideoStream(quint64 uid, bool muted) {
    ZQ_WITH_ENGINE(e);
    return e->muteRemoteVideo(uid, muted);
}

int ZQAgoraRtcEngineKit::setRemoteVideoStream(quint64 uid, int type) {
    ZQ_WITH_ENGINE(e);
    const std::optional<ZQRtc::StreamType> stream = streamType(type);
    return stream ? e->setRemoteStream(uid, *stream) : int(ZQRtc::InvalidArgument);
}

QList<ZQAgoraRtcDeviceInfo> ZQAgoraRtcEngineKit::enumerateDevices(ZQAgoraMediaDeviceType type) const {
    const std::shared_ptr<ZQRtcLocalEngine> e = engine();
    const std::optional<ZQRtc::DeviceKind> kind = deviceKind(type);
    QList<ZQAgoraRtcDeviceInfo> devices;
    // The macro returns an error code and does not fit a list, so an ended engine and an
    // unsupported kind both show as an empty list.
    if (!e || !kind)
        return devices;
    for (const ZQRtc::Device& device : e->devices(*kind))
        devices.append({type, device.id, device.name});
    return devices;
}

int ZQAgoraRtcEngineKit::setDevice(ZQAgoraMediaDeviceType type, const QString& deviceId) {
    ZQ_WITH_ENGINE(e);
    const std::optional<ZQRtc::DeviceKind> kind = deviceKind(type);
    return kind ? e->setDevice(*kind, deviceId) : int(ZQRtc::InvalidArgument);
}

int ZQAgoraRtcEngineKit::startAudioMixing(const QString& filePath, bool loopback, bool replace, int cycle) {
    ZQ_WITH_ENGINE(e);
    return e->startMixing(filePath, loopback, replace, cycle);
}

int ZQAgoraRtcEngineKit::setAudioMixingPosition(int positionMs) {
    ZQ_WITH_ENGINE(e);
    return e->setMixingPosition(positionMs);
}

// NotInitialized comes back through the same int as a position, so a caller must tell the code
// apart before using the result. The same goes for the duration.
int ZQAgoraRtcEngineKit::getAudioMixingCurrentPosition() const {
    ZQ_WITH_ENGINE(e);
    return e->mixingPosition();
}

int ZQAgoraRtcEngineKit::getAudioMixingDuration() const {
    ZQ_WITH_ENGINE(e);
    return e->mixingDuration();
}

int ZQAgoraRtcEngineKit::pauseAudioMixing() {
    ZQ_WITH_ENGINE(e);
    return e->pauseMixing();
}

int ZQAgoraRtcEngineKit::resumeAudioMixing() {
    ZQ_WITH_ENGINE(e);
    return e->resumeMixing();
}

int ZQAgoraRtcEngineKit::stopAudioMixing() {
    ZQ_WITH_ENGINE(e);
    return e->stopMixing();
}

int ZQAgoraRtcEngineKit::playEffect(int soundId, const QString& filePath, int loopCount, double pitch,
                                    double pan, double gain, bool publish) {
    ZQ_WITH_ENGINE(e);
    // The engine plays effects as recorded: no pitch shift and mono output.
    Q_UNUSED(pitch)
    Q_UNUSED(pan)
    return e->playEffect(soundId, filePath, loopCount, gain, publish);
}

int ZQAgoraRtcEngineKit::stopEffect(int soundId) {
    ZQ_WITH_ENGINE(e);
    return e->stopEffect(soundId);
}

int ZQAgoraRtcEngineKit::stopAllEffects() {
    ZQ_WITH_ENGINE(e);
    return e->stopAllEffects();
}

int ZQAgoraRtcEngineKit::adjustRecordingSignalVolume(int volume) {
    ZQ_WITH_ENGINE(e);
    return e->setRecordingVolume(volume);
}

int ZQAgoraRtcEngineKit::startRecordingDeviceTest(int indicationIntervalMs) {
    ZQ_WITH_ENGINE(e);
    return e->startRecordingTest(indicationIntervalMs);
}

int ZQAgoraRtcEngineKit::stopRecordingDeviceTest() {
    ZQ_WITH_ENGINE(e);
    return e->stopRecordingTest();
}

int ZQAgoraRtcEngineKit::startPlaybackDeviceTest(const QString& audioFileName) {
    ZQ_WITH_ENGINE(e);
    return e->startPlaybackTest(audioFileName);
}

int ZQAgoraRtcEngineKit::stopPlaybackDeviceTest() {
    ZQ_WITH_ENGINE(e);
    return e->stopPlaybackTest();
}

int ZQAgoraRtcEngineKit::startCaptureDeviceTest(QObject* view) {
    ZQ_WITH_ENGINE(e);
    // The weak reference is empty when the view is null or does not implement
    // ZQRtcVideoRenderTarget, and it becomes empty if the view is deleted during the test.
    return e->startCaptureTest(ZQRtcVideoRenderRef(view));
}

int ZQAgoraRtcEngineKit::stopCaptureDeviceTest() {
    ZQ_WITH_ENGINE(e);
    return e->stopCaptureTest();
}

int ZQAgoraRtcEngineKit::enableLastmileTest() {
    ZQ_WITH_ENGINE(e);
    return e->setLastmileTest(true);
}

// Works the same engine switch as enableLastmileTest, with false in place of true.
int ZQAgoraRtcEngineKit::disableLastmileTest() {
    ZQ_WITH_ENGINE(e);
    return e->setLastmileTest(false);
}

int ZQAgoraRtcEngineKit::startEchoTest(std::function<void()> successBlock) {
    ZQ_WITH_ENGINE(e);
    const int result = e->startEchoTest();
    // The block runs on the caller's thread before this method returns, and only if the test
    // started; the join and leave blocks run later on the engine's thread.
    if (result == ZQRtc::Ok && successBlock)
        successBlock();
    return result;
}

int ZQAgoraRtcEngineKit::stopEchoTest() {
    ZQ_WITH_ENGINE(e);
    return e->stopEchoTest();
}
