/*
 * Offers the local engine through an interface with text user ids, numbered rooms and a delegate.
 * Calls go down: each takes a strong pointer to the engine, checks and converts its arguments and
 * returns the engine's result, or NotInitialized once end() has let the engine go. Reports come up
 * through Reporter, the engine's observer, which converts them and calls the delegate under a
 * mutex of its own. The face itself keeps the entry parameters, the preview settings and two audio
 * flags under m_mutex, and releases that mutex before it calls the engine.
 */
#include "ZQTRTCCloud.h"

#include <QHash>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcTrtcEngine, "tandeo.rtc.tencent")

namespace {

// The local engine's levels are 0 to 255, this engine's 0 to 100.
quint32 volumeOf(int level) {
    // Clamps first, then rounds to nearest: 128 becomes 50 and 255 becomes 100.
    return quint32(std::lround(qBound(0, level, 255) * 100.0 / 255.0));
}

QString userIdOf(quint64 uid) {
    // The engine's 0 for the own user becomes an empty id. userOf() refuses both the empty text
    // and "0", so callers cannot name the own user that way.
    return uid == 0 ? QString() : QString::number(uid);
}

ZQRtc::StreamType streamOf(ZQTRTCVideoStreamType type) {
    // Whatever is not Small counts as High, so a type that comes from a caller has to pass
    // isStreamType() first.
    return type == ZQTRTCVideoStreamType::Small ? ZQRtc::StreamType::Low : ZQRtc::StreamType::High;
}

bool isStreamType(ZQTRTCVideoStreamType type) {
    return type == ZQTRTCVideoStreamType::Big || type == ZQTRTCVideoStreamType::Small;
}

QList<ZQTRTCMediaDeviceInfo> cloudDevicesOf(const std::shared_ptr<ZQRtcLocalEngine>& engine,
                                            ZQRtc::DeviceKind kind) {
    QList<ZQTRTCMediaDeviceInfo> devices;
    // The engine is null after end(); the device lists are then empty.
    if (!engine)
        return devices;
    for (const ZQRtc::Device& device : engine->devices(kind))
        devices.append({device.id, device.name});
    return devices;
}

} // namespace

// The engine's reports turned into the delegate's, on the engine's thread.
// The engine tells a remote user's mute and camera states apart and reports
// its statistics one by one; this face reports whether the user's audio and
// video are available at all, and one statistics report per period.
class ZQTRTCCloud::Reporter : public ZQRtcLocalEngine::Observer {
public:
    // Waits for a report in progress, because tell() holds this mutex throughout. Once this
    // returns, the previous delegate is not called any more and may be destroyed.
    void setDelegate(ZQTRTCCloudDelegate* delegate) {
        QMutexLocker locker(&m_mutex);
        m_delegate = delegate;
    }
    void resignDelegate(ZQTRTCCloudDelegate* delegate) {
        QMutexLocker locker(&m_mutex);
        // Clears only its own registration, so a delegate that goes away late does not remove the
        // one that replaced it.
        if (m_delegate == delegate)
            m_delegate = nullptr;
    }

    // An elapsed time of 0 is passed on as 1, so that a join within the same millisecond is not
    // mistaken for a failure.
    void onJoinedChannel(const QString& channel, quint64 uid, int elapsedMs) override {
        Q_UNUSED(channel)
        Q_UNUSED(uid)
        // Above 0 is success.
        tell([&](ZQTRTCCloudDelegate& d) { d.onEnterRoom(qMax(1, elapsedMs)); });
    }
    void onRejoinedChannel(const QString& channel, quint64 uid, int elapsedMs) override {
        Q_UNUSED(channel)
        Q_UNUSED(uid)
        Q_UNUSED(elapsedMs)
        tell([](ZQTRTCCloudDelegate& d) { d.onConnectionRecovery(); });
    }
    void onLeftChannel() override {
        // Mute and camera states belong to one stay in a room; users of the next room start from
        // the defaults again.
        m_remotes.clear();
        tell([](ZQTRTCCloudDelegate& d) { d.onExitRoom(0); });
    }
    void onRemoteJoined(quint64 uid, int elapsedMs) override {
        Q_UNUSED(elapsedMs)
        m_remotes.insert(uid, Remote{});
        tell([&](ZQTRTCCloudDelegate& d) { d.onRemoteUserEnterRoom(userIdOf(uid)); });
    }
    void onRemoteOffline(quint64 uid, ZQRtc::OfflineReason reason) override {
        // Forgotten on leaving, so a user who returns is taken as unmuted with the camera on until
        // the engine says otherwise.
        m_remotes.remove(uid);
        tell([&](ZQTRTCCloudDelegate& d) { d.onRemoteUserLeaveRoom(userIdOf(uid), int(reason)); });
    }
    void onRemoteAudioMuted(quint64 uid, bool muted) override {
        Remote& remote = m_remotes[uid];
        // Stores the new state and compares it with the old. As an unknown user starts unmuted, a
        // first report of "not muted" is silent and a first "muted" is told.
        if (std::exchange(remote.audioMuted, muted) == muted)
            return;
        tell([&](ZQTRTCCloudDelegate& d) { d.onUserAudioAvailable(userIdOf(uid), !muted); });
    }
    void onRemoteVideoMuted(quint64 uid, bool muted) override {
        changeVideo(uid, [muted](Remote& r) { r.videoMuted = muted; });
    }
    void onRemoteVideoEnabled(quint64 uid, bool enabled) override {
        changeVideo(uid, [enabled](Remote& r) { r.cameraOn = enabled; });
    }
    void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int totalVolume) override {
        QList<ZQTRTCVolumeInfo> volumes;
        for (const ZQRtc::Speaker& s : speakers)
            volumes.append({userIdOf(s.uid), volumeOf(s.volume)});
        tell([&](ZQTRTCCloudDelegate& d) { d.onUserVoiceVolume(volumes, int(volumeOf(totalVolume))); });
    }

    // One period's statistics, gathered until the engine has told them all.
    void onChannelStats(const ZQRtc::ChannelStats& s) override {
        // Opens a period and throws away anything gathered before it, so the engine's channel
        // figures have to come ahead of the other figures of a period, and onStatsReported() after
        // them.
        m_period = Period{};
        m_period.statistics.systemCpu = quint32(std::lround(qBound(0.0, s.cpuTotalUsage, 100.0)));
        m_period.statistics.sentBytes = s.txBytes;
        m_period.statistics.receivedBytes = s.rxBytes;
    }
    void onLocalVideoStats(const ZQRtc::LocalVideoStats& s) override {
        m_period.statistics.localStatistics.append({ZQTRTCVideoStreamType::Big,
                                                    quint32(qMax(0, s.sentBitrateKbps)),
                                                    quint32(qMax(0, s.sentFrameRate))});
    }
    void onRemoteVideoStats(const ZQRtc::RemoteVideoStats& s) override {
        // Video and audio figures of a user share one row, whichever is reported first.
        ZQTRTCRemoteStatistics& remote = m_period.remote(s.uid);
        remote.streamType =
            s.stream == ZQRtc::StreamType::Low ? ZQTRTCVideoStreamType::Small : ZQTRTCVideoStreamType::Big;
        remote.width = quint32(qMax(0, s.width));
        remote.height = quint32(qMax(0, s.height));
        remote.videoBitrate = quint32(qMax(0, s.receivedBitrateKbps));
        remote.frameRate = quint32(qMax(0, s.rendererOutputFrameRate));
    }
    void onRemoteAudioStats(const ZQRtc::RemoteAudioStats& s) override {
        // The loss is kept for the user's own row and also added up below for the average over all
        // users.
        m_period.remote(s.uid).finalLoss = quint32(qBound(0, s.audioLossRate, 100));
        m_period.delaySum += qMax(0, s.networkTransportDelayMs);
        m_period.lossSum += qBound(0, s.audioLossRate, 100);
        ++m_period.audios;
    }
    void onNetworkQuality(quint64 uid, int txQuality, int rxQuality) override {
        // The worse direction stands for the link.
        const ZQTRTCQualityInfo info{userIdOf(uid), qMax(txQuality, rxQuality)};
        // The own link has a place of its own in the delegate's report; the remote users go into
        // the list.
        if (uid == 0)
            m_period.local = info;
        else
            m_period.qualities.append(info);
    }
    void onStatsReported() override {
        ZQTRTCStatistics statistics = m_period.statistics;
        // Without any audio report there is nothing to divide by, and both figures keep their
        // defaults. With two users at 40 and 60 ms, the average delay is 50 and rtt becomes 2 *
        // 100 / 2 = 100; losses of 3 and 4 percent give 7 / 2 = 3.
        if (m_period.audios > 0) {
            // The engine measures the one-way delay of what arrives.
            statistics.rtt = quint32(2 * m_period.delaySum / m_period.audios);
            statistics.downLoss = quint32(m_period.lossSum / m_period.audios);
        }
        // Goes by the order of first mention, since the hash has none that could be relied on.
        for (quint64 uid : std::as_const(m_period.order))
            statistics.remoteStatistics.append(m_period.remotes.value(uid));
        // The period is emptied before the delegate is called. The lambda may capture these locals
        // by reference because tell() runs it before returning.
        const Period period = std::exchange(m_period, Period{});
        tell([&](ZQTRTCCloudDelegate& d) {
            d.onStatistics(statistics);
            d.onNetworkQuality(period.local, period.qualities);
        });
    }

    void onCameraReady() override {
        tell([](ZQTRTCCloudDelegate& d) { d.onCameraDidReady(); });
    }
    // The engine's link was cut: this face reports the loss at once and keeps trying.
    void onConnectionInterrupted() override {
        tell([](ZQTRTCCloudDelegate& d) { d.onConnectionLost(); });
    }
    // The engine's names are shifted by one stage here: its interruption is told as the loss, and
    // its loss as the attempt to reconnect.
    void onConnectionLost() override {
        tell([](ZQTRTCCloudDelegate& d) { d.onTryToReconnect(); });
    }
    void onError(int code) override {
        switch (code) {
        case ZQRtc::JoinTimedOut:
            // A failed entry is told twice, as an error and as the result of entering. Both calls
            // sit in one tell(), so they reach the same delegate with no change of delegate
            // between them.
            tell([](ZQTRTCCloudDelegate& d) {
                d.onError(ZQTRTCErrRoomEnterFail, QStringLiteral("enter room failed"), {});
                d.onEnterRoom(ZQTRTCErrRoomEnterFail);
            });
            return;
        case ZQRtc::CameraStartFailed:
            error(ZQTRTCErrCameraStartFail, QStringLiteral("camera start failed"));
            return;
        case ZQRtc::RecordingStartFailed:
            error(ZQTRTCErrMicrophoneStartFail, QStringLiteral("microphone start failed"));
            return;
        case ZQRtc::PlayoutStartFailed:
            error(ZQTRTCErrSpeakerStartFail, QStringLiteral("speaker start failed"));
            return;
        default:
            // Codes without a counterpart here go on with the engine's own number.
            error(code, QStringLiteral("engine error"));
        }
    }
    void onWarning(int code) override {
        tell([&](ZQTRTCCloudDelegate& d) { d.onWarning(code, QStringLiteral("engine warning"), {}); });
    }
    void onAudioDevicesChanged() override {
        tell([](ZQTRTCCloudDelegate& d) { d.onDeviceChange(QString(), 0, 0); });
    }

private:
    // What a remote user shows of itself; all on at entry.
    struct Remote {
        bool audioMuted = false;
        bool videoMuted = false;
        bool cameraOn = true;
        // Two separate engine states make up one answer: the video counts as available only while
        // it is unmuted and the camera is on.
        bool videoAvailable() const { return !videoMuted && cameraOn; }
    };
    // Gathers one round of statistics. The hash finds a user's row, and the list beside it
    // remembers the order in which rows were made; remote() keeps the two in step.
    struct Period {
        ZQTRTCStatistics statistics;
        QHash<quint64, ZQTRTCRemoteStatistics> remotes;
        QList<quint64> order;
        qint64 delaySum = 0;
        qint64 lossSum = 0;
        int audios = 0;
        ZQTRTCQualityInfo local;
        QList<ZQTRTCQualityInfo> qualities;

        ZQTRTCRemoteStatistics& remote(quint64 uid) {
            if (!remotes.contains(uid)) {
                order.append(uid);
                remotes[uid].userId = userIdOf(uid);
            }
            // The reference holds only until another row is inserted, so callers use it at once
            // and do not keep it.
            return remotes[uid];
        }
    };

    // Reports a change of the combined availability, not of its parts. If a user mutes, turns the
    // camera off, unmutes and turns the camera on, the delegate hears "unavailable" at the first
    // step and "available" at the last, and nothing in between.
    void changeVideo(quint64 uid, const std::function<void(Remote&)>& change) {
        Remote& remote = m_remotes[uid];
        const bool was = remote.videoAvailable();
        change(remote);
        const bool available = remote.videoAvailable();
        if (was != available)
            tell([&](ZQTRTCCloudDelegate& d) { d.onUserVideoAvailable(userIdOf(uid), available); });
    }
    void error(int code, const QString& message) {
        tell([&](ZQTRTCCloudDelegate& d) { d.onError(code, message, {}); });
    }
    // Holds the mutex during the call, so the delegate cannot be replaced or resigned halfway
    // through. The mutex is not recursive: a delegate must not call setDelegate() or
    // resignDelegate() from inside a report.
    void tell(const std::function<void(ZQTRTCCloudDelegate&)>& report) {
        QMutexLocker locker(&m_mutex);
        if (m_delegate)
            report(*m_delegate);
    }

    QMutex m_mutex;
    ZQTRTCCloudDelegate* m_delegate = nullptr;
    // Touched only on the engine's thread.
    QHash<quint64, Remote> m_remotes;
    Period m_period;
};

void ZQTRTCCloud::end() {
    std::shared_ptr<ZQRtcLocalEngine> engine;
    {
        QMutexLocker locker(&m_mutex);
        // Taken out under the lock, so a second call finds null and does nothing. Calls already
        // running hold their own pointer and can finish.
        engine = std::exchange(m_engine, nullptr);
    }
    // Done without m_mutex, so a report in progress whose delegate asks this object something is
    // not blocked by it.
    if (engine)
        engine->setObserver(nullptr);
}

QString ZQTRTCCloud::getSDKVersion() {
    return ZQRtcLocalEngine::version();
}

std::optional<QSize> ZQTRTCCloud::resolutionSize(qint64 resolution) {
    // Keyed by the interface's resolution numbers, with landscape sizes where the sides differ:
    // 108 gives 640 by 360.
    static const QHash<qint64, QSize> sizes{
        {1, {120, 120}},   {3, {160, 160}},   {5, {270, 270}},   {7, {480, 480}},    {50, {160, 120}},
        {52, {240, 180}},  {54, {280, 210}},  {56, {320, 240}},  {58, {400, 300}},   {60, {480, 360}},
        {62, {640, 480}},  {64, {960, 720}},  {100, {160, 90}},  {102, {256, 144}},  {104, {320, 180}},
        {106, {480, 270}}, {108, {640, 360}}, {110, {960, 540}}, {112, {1280, 720}}, {114, {1920, 1080}},
    };
    const auto found = sizes.constFind(resolution);
    if (found == sizes.constEnd())
        return std::nullopt;
    return *found;
}

ZQTRTCCloud::ZQTRTCCloud(std::shared_ptr<ZQRtcLocalHub> hub, ZQRtcLocalEngineOptions options)
    : m_engine(std::make_shared<ZQRtcLocalEngine>(std::move(hub), options))
    , m_reporter(std::make_unique<Reporter>()) {
    // Video is on; the camera and the microphone start with the preview and
    // the local audio.
    m_engine->enableVideo(true);
    m_engine->enableLocalVideo(false);
    m_engine->muteLocalAudio(true);
    // The engine gets a bare pointer while this object owns the reporter, so the observer has to
    // be taken off before the reporter is destroyed.
    m_engine->setObserver(m_reporter.get());
}

ZQTRTCCloud::~ZQTRTCCloud() {
    // Someone who obtained the engine through engine() may keep it alive longer than this object;
    // it must not report to a reporter that is gone. After end() this has already been done.
    if (m_engine)
        m_engine->setObserver(nullptr);
}

std::shared_ptr<ZQRtcLocalEngine> ZQTRTCCloud::engine() const {
    // Returns a pointer of the caller's own, so the engine outlives the caller's use of it even if
    // end() runs meanwhile.
    QMutexLocker locker(&m_mutex);
    return m_engine;
}

bool ZQTRTCCloud::isDestroyed() const {
    return !engine();
}

void ZQTRTCCloud::setDelegate(ZQTRTCCloudDelegate* delegate) {
    m_reporter->setDelegate(delegate);
}

void ZQTRTCCloud::resignDelegate(ZQTRTCCloudDelegate* delegate) {
    m_reporter->resignDelegate(delegate);
}

std::optional<quint64> ZQTRTCCloud::userOf(const QString& userId) {
    bool ok = false;
    const quint64 uid = userId.toULongLong(&ok, 10);
    // Strictly the number's own text: no sign, blanks or leading zeros.
    if (!ok || uid == 0 || QString::number(uid) != userId)
        return std::nullopt;
    return uid;
}

// Expands to a declaration and an if with a return, so it belongs at the top level of a function
// that returns a result code, not behind an if without braces.
#define ZQ_WITH_ENGINE(e)                                                                                    \
    const std::shared_ptr<ZQRtcLocalEngine> e = engine();                                                    \
    if (!e)                                                                                                  \
    return ZQRtc::NotInitialized

int ZQTRTCCloud::enterRoom(const ZQTRTCParams& params, ZQTRTCAppScene scene) {
    ZQ_WITH_ENGINE(e);
    const std::optional<quint64> uid = userOf(params.userId);
    if (params.roomId == 0 || !uid || (scene != ZQTRTCAppScene::VideoCall && scene != ZQTRTCAppScene::Live))
        return ZQRtc::InvalidArgument;
    // Asked before the parameters are stored, so a refused second entry leaves those of the
    // current room in place.
    if (e->isJoined())
        return ZQRtc::JoinRejected;
    {
        QMutexLocker locker(&m_mutex);
        m_params = params;
    }
    // The room number becomes the channel's name, and the Tencent space keeps it apart from a
    // channel that has the same digits as its text name.
    return e->join(QString::number(params.roomId), *uid, {ZQRtc::ChannelSpace::Tencent, params.userSig});
}

int ZQTRTCCloud::exitRoom() {
    ZQ_WITH_ENGINE(e);
    return e->leave();
}

ZQTRTCParams ZQTRTCCloud::params() const {
    QMutexLocker locker(&m_mutex);
    return m_params;
}

int ZQTRTCCloud::setVideoEncoderParam(const ZQTRTCVideoEncParam& param) {
    ZQ_WITH_ENGINE(e);
    std::optional<QSize> size = resolutionSize(param.videoResolution);
    if (!size || param.videoFps <= 0 || param.videoBitrate <= 0)
        return ZQRtc::InvalidArgument;
    // The table holds landscape sizes, so portrait swaps the sides: 640 by 360 becomes 360 by 640.
    if (param.resMode == ZQTRTCVideoEncParam::Portrait)
        size->transpose();
    return e->setVideoEncoding({*size, int(param.videoFps), int(param.videoBitrate)});
}

int ZQTRTCCloud::setNetworkQosParam(const ZQTRTCNetworkQosParam& param) {
    ZQ_WITH_ENGINE(e);
    // The local network never runs short; the choice is accepted.
    const bool valid = (param.preference == ZQTRTCNetworkQosParam::Smooth ||
                        param.preference == ZQTRTCNetworkQosParam::Clear) &&
                       (param.controlMode == ZQTRTCNetworkQosParam::ClientControl ||
                        param.controlMode == ZQTRTCNetworkQosParam::ServerControl);
    // Only checks the values; nothing is stored or handed to the engine.
    return valid ? int(ZQRtc::Ok) : int(ZQRtc::InvalidArgument);
}

int ZQTRTCCloud::enableEncSmallVideoStream(bool enable, const ZQTRTCVideoEncParam& smallVideoEncParam) {
    ZQ_WITH_ENGINE(e);
    // When switching off, the parameters are neither checked nor used.
    if (enable) {
        const std::optional<QSize> size = resolutionSize(smallVideoEncParam.videoResolution);
        if (!size || smallVideoEncParam.videoFps <= 0 || smallVideoEncParam.videoBitrate <= 0)
            return ZQRtc::InvalidArgument;
        const int encoding = e->setLowStreamEncoding(
            {*size, int(smallVideoEncParam.videoFps), int(smallVideoEncParam.videoBitrate)});
        // The encoding is set before the stream is switched on, and a failure here leaves dual
        // stream as it was.
        if (encoding < 0)
            return encoding;
    }
    return e->enableDualStream(enable);
}

int ZQTRTCCloud::setPriorRemoteVideoStreamType(ZQTRTCVideoStreamType type) {
    ZQ_WITH_ENGINE(e);
    if (!isStreamType(type))
        return ZQRtc::InvalidArgument;
    return e->setRemoteDefaultStream(streamOf(type));
}

int ZQTRTCCloud::setRemoteVideoStreamType(const QString& userId, ZQTRTCVideoStreamType type) {
    ZQ_WITH_ENGINE(e);
    const std::optional<quint64> uid = userOf(userId);
    // Changes one user's stream; setPriorRemoteVideoStreamType() sets the default instead. The
    // type is checked because streamOf() would turn an unknown value into High.
    if (!uid || !isStreamType(type))
        return ZQRtc::InvalidArgument;
    return e->setRemoteStream(*uid, streamOf(type));
}

int ZQTRTCCloud::enableAudioVolumeEvaluation(int intervalMs) {
    ZQ_WITH_ENGINE(e);
    // A negative interval is treated as 0.
    return e->enableVolumeIndication(qMax(0, intervalMs), 1);
}

int ZQTRTCCloud::setLocalViewFillMode(ZQTRTCVideoFillMode mode) {
    ZQ_WITH_ENGINE(e);
    if (mode != ZQTRTCVideoFillMode::Fill && mode != ZQTRTCVideoFillMode::Fit)
        return ZQRtc::InvalidArgument;
    QMutexLocker locker(&m_mutex);
    // Only remembered here, like the mirror setting below; the engine receives both with the next
    // startLocalPreview(), so a preview already running does not change.
    m_fillMode = mode;
    return ZQRtc::Ok;
}

int ZQTRTCCloud::setLocalViewMirror(bool mirror) {
    ZQ_WITH_ENGINE(e);
    QMutexLocker locker(&m_mutex);
    m_mirror = mirror;
    return ZQRtc::Ok;
}

int ZQTRTCCloud::startLocalPreview(QObject* view) {
    ZQ_WITH_ENGINE(e);
    ZQTRTCVideoFillMode mode;
    bool mirror;
    {
        // Copies both settings in one go and lets the mutex go before the engine is called.
        QMutexLocker locker(&m_mutex);
        mode = m_fillMode;
        mirror = m_mirror;
    }
    const int local = e->setLocalView(ZQRtcVideoRenderRef(view),
                                      mode == ZQTRTCVideoFillMode::Fit ? ZQRtcVideoRenderTarget::Fit
                                                                       : ZQRtcVideoRenderTarget::Hidden,
                                      mirror);
    if (local < 0)
        return local;
    // Capture starts only after the view was accepted, and the preview only after capture was. The
    // first negative result is returned, and the steps before it are not undone.
    const int capture = e->enableLocalVideo(true);
    return capture < 0 ? capture : e->startPreview();
}

int ZQTRTCCloud::stopLocalPreview() {
    ZQ_WITH_ENGINE(e);
    // Unlike starting, stopping goes through all steps even if one fails, so the camera is still
    // turned off and the view released. An error of the preview takes precedence over one of the
    // capture.
    const int preview = e->stopPreview();
    const int capture = e->enableLocalVideo(false);
    e->setLocalView({}, ZQRtcVideoRenderTarget::Hidden, false);
    return preview < 0 ? preview : capture;
}

int ZQTRTCCloud::setLocalAudioState() {
    ZQ_WITH_ENGINE(e);
    bool silent;
    {
        QMutexLocker locker(&m_mutex);
        // Sound goes out only when it was started and is not muted. The two flags are independent:
        // starting while muted stays silent, and unmuting before the start does too.
        silent = !m_audioStarted || m_audioMuted;
    }
    return e->muteLocalAudio(silent);
}

int ZQTRTCCloud::startLocalAudio() {
    {
        // The block ends the lock before setLocalAudioState(), which takes the same non-recursive
        // mutex.
        QMutexLocker locker(&m_mutex);
        m_audioStarted = true;
    }
    return setLocalAudioState();
}

int ZQTRTCCloud::stopLocalAudio() {
    {
        QMutexLocker locker(&m_mutex);
        m_audioStarted = false;
    }
    return setLocalAudioState();
}

int ZQTRTCCloud::muteLocalVideo(bool mute) {
    ZQ_WITH_ENGINE(e);
    return e->muteLocalVideo(mute);
}

int ZQTRTCCloud::muteLocalAudio(bool mute) {
    {
        QMutexLocker locker(&m_mutex);
        // Kept apart from the started flag, so a mute survives stopping and starting the local
        // audio again.
        m_audioMuted = mute;
    }
    return setLocalAudioState();
}

int ZQTRTCCloud::startRemoteView(const QString& userId, QObject* view) {
    ZQ_WITH_ENGINE(e);
    const std::optional<quint64> uid = userOf(userId);
    if (!uid)
        return ZQRtc::InvalidArgument;
    // The view first: it makes the user known to the engine before it joins.
    const int drawn = e->setRemoteView(*uid, ZQRtcVideoRenderRef(view), ZQRtcVideoRenderTarget::Hidden);
    // Receiving is turned on only once the view is set; if that fails, the user's mute state is
    // left alone.
    return drawn < 0 ? drawn : e->muteRemoteVideo(*uid, false);
}

int ZQTRTCCloud::stopRemoteView(const QString& userId) {
    ZQ_WITH_ENGINE(e);
    const std::optional<quint64> uid = userOf(userId);
    if (!uid)
        return ZQRtc::InvalidArgument;
    // Reception ends before the view is taken away, the reverse of startRemoteView(). The result
    // is that of the muting; the view's own result is not reported.
    const int received = e->muteRemoteVideo(*uid, true);
    e->setRemoteView(*uid, {}, ZQRtcVideoRenderTarget::Hidden);
    return received;
}

int ZQTRTCCloud::muteRemoteAudio(const QString& userId, bool mute) {
    ZQ_WITH_ENGINE(e);
    const std::optional<quint64> uid = userOf(userId);
    return uid ? e->muteRemoteAudio(*uid, mute) : int(ZQRtc::InvalidArgument);
}

QList<ZQTRTCMediaDeviceInfo> ZQTRTCCloud::getCameraDevicesList() const {
    return cloudDevicesOf(engine(), ZQRtc::DeviceKind::Camera);
}

QList<ZQTRTCMediaDeviceInfo> ZQTRTCCloud::getMicDevicesList() const {
    return cloudDevicesOf(engine(), ZQRtc::DeviceKind::Microphone);
}

QList<ZQTRTCMediaDeviceInfo> ZQTRTCCloud::getSpeakerDevicesList() const {
    return cloudDevicesOf(engine(), ZQRtc::DeviceKind::Speaker);
}

int ZQTRTCCloud::setCurrentCameraDevice(const QString& deviceId) {
    ZQ_WITH_ENGINE(e);
    return e->setDevice(ZQRtc::DeviceKind::Camera, deviceId);
}

int ZQTRTCCloud::setCurrentMicDevice(const QString& deviceId) {
    ZQ_WITH_ENGINE(e);
    return e->setDevice(ZQRtc::DeviceKind::Microphone, deviceId);
}

int ZQTRTCCloud::setCurrentSpeakerDevice(const QString& deviceId) {
    ZQ_WITH_ENGINE(e);
    return e->setDevice(ZQRtc::DeviceKind::Speaker, deviceId);
}

QString ZQTRTCCloud::getCurrentCameraDevice() const {
    const std::shared_ptr<ZQRtcLocalEngine> e = engine();
    // An empty text after end(), since this method has no result code to return.
    return e ? e->currentDevice(ZQRtc::DeviceKind::Camera) : QString();
}

int ZQTRTCCloud::playBGM(const QString& path) {
    ZQ_WITH_ENGINE(e);
    return e->startMixing(path, false, false, 1);
}

int ZQTRTCCloud::setBGMPosition(int positionMs) {
    ZQ_WITH_ENGINE(e);
    return e->setMixingPosition(positionMs);
}

int ZQTRTCCloud::getBGMPosition() const {
    ZQ_WITH_ENGINE(e);
    // Position and error share one number: a negative value such as NotInitialized is a result
    // code, not a place in the music.
    return e->mixingPosition();
}

int ZQTRTCCloud::setBGMVolume(int volume) {
    ZQ_WITH_ENGINE(e);
    return e->setMixingVolume(volume);
}

int ZQTRTCCloud::pauseBGM() {
    ZQ_WITH_ENGINE(e);
    return e->pauseMixing();
}

int ZQTRTCCloud::resumeBGM() {
    ZQ_WITH_ENGINE(e);
    return e->resumeMixing();
}

int ZQTRTCCloud::stopBGM() {
    ZQ_WITH_ENGINE(e);
    return e->stopMixing();
}

int ZQTRTCCloud::playAudioEffect(const ZQTRTCAudioEffectParam& effect) {
    ZQ_WITH_ENGINE(e);
    // 0 and 100 are both allowed; -1 or 101 is refused before the engine hears of the effect.
    if (effect.volume < 0 || effect.volume > 100)
        return ZQRtc::InvalidArgument;
    return e->playEffect(effect.effectId, effect.path, effect.loopCount, effect.volume, effect.publish);
}

int ZQTRTCCloud::stopAudioEffect(int effectId) {
    ZQ_WITH_ENGINE(e);
    // Takes the same number that playAudioEffect() passed on as effectId.
    return e->stopEffect(effectId);
}

int ZQTRTCCloud::stopAllAudioEffects() {
    ZQ_WITH_ENGINE(e);
    return e->stopAllEffects();
}
