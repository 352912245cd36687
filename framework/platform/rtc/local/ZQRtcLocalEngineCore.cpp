#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcAudioClip.h"
#include "ZQRtcCameraFrame.h"
#include "ZQRtcHubTransport.h"
#include "ZQRtcLocalDevices.h"
#include "ZQRtcLocalHub.h"
#include "ZQRtcMediaServer.h"
#include "ZQRtcTestPattern.h"
#include "platform/media/ZQMediaDevices.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcRtcEngine, "tandeo.rtc.engine")

namespace {

constexpr int kAudioTickMs = ZQRtc::AudioFrameMs;
constexpr int kSamplesPerTick = ZQRtc::AudioFrameSamples;
constexpr qint64 kMostFramesMadeUp = 10;
constexpr int kQualityDown = 6; // the network-quality grade of a link that is down

// The loudest sample as a level from 0 to 255.
int levelOf(const QVector<qint16>& samples) {
    int peak = 0;
    for (const qint16 s : samples)
        peak = qMax(peak, qAbs(int(s)));
    return qMin(255, peak * 255 / 32767);
}

void mixInto(QVector<qint16>& into, const QVector<qint16>& samples) {
    for (qsizetype i = 0; i < into.size() && i < samples.size(); ++i)
        into[i] = qint16(qBound(-32768, int(into[i]) + int(samples[i]), 32767));
}

void scale(QVector<qint16>& samples, int percent) {
    if (percent == 100)
        return;
    for (qint16& s : samples)
        s = qint16(qBound(-32768, int(s) * percent / 100, 32767));
}

} // namespace

// The engine as its transport reaches it: everything is queued onto the
// engine's thread, and nothing once the engine has gone.
class ZQRtcLocalEngine::Core::Link : public ZQRtcTransport::Member {
public:
    explicit Link(Core* core)
        : m_core(core) {}

    void detach() {
        QMutexLocker locker(&m_mutex);
        m_core = nullptr;
    }

    void joined() override {
        post([](Core* core) { core->transportJoined(); });
    }
    void joinFailed(int code) override {
        post([=](Core* core) { core->transportJoinFailed(code); });
    }
    void peerJoined(quint64 uid, ZQRtcTransport::PeerState state) override {
        post([=](Core* core) { core->peerJoined(uid, state); });
    }
    void peerLeft(quint64 uid, ZQRtc::OfflineReason reason) override {
        post([=](Core* core) { core->peerLeft(uid, reason); });
    }
    void peerStateChanged(quint64 uid, ZQRtcTransport::PeerState state) override {
        post([=](Core* core) { core->peerStateChanged(uid, state); });
    }
    void videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet) override {
        post([=](Core* core) { core->videoArrived(uid, packet); });
    }
    void audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame) override {
        post([=](Core* core) { core->audioArrived(uid, frame); });
    }
    void linkChanged(bool up) override {
        post([=](Core* core) { core->linkChanged(up); });
    }
    void failed(int code) override {
        post([=](Core* core) { core->transportFailed(code); });
    }

private:
    void post(std::function<void(Core*)> fn) {
        QMutexLocker locker(&m_mutex);
        if (!m_core)
            return;
        Core* core = m_core;
        QMetaObject::invokeMethod(
            core, [core, fn = std::move(fn)] { fn(core); }, Qt::QueuedConnection);
    }

    QMutex m_mutex;
    Core* m_core;
};

ZQRtcLocalEngine::Core::Core(ZQRtcLocalEngineOptions options)
    : m_options(options)
    , m_lostTimer(new QTimer(this))
    , m_captureTimer(new QTimer(this))
    , m_audioTimer(new QTimer(this))
    , m_indicationTimer(new QTimer(this))
    , m_statsTimer(new QTimer(this)) {
    m_link = std::make_shared<Link>(this);
    ZQMediaDevices::system().watchAudioDevices(this, [this] {
        log(QStringLiteral("audio devices changed"));
        report([](Observer& o) { o.onAudioDevicesChanged(); });
    });
    m_lostTimer->setSingleShot(true);
    connect(m_lostTimer, &QTimer::timeout, this, [this] {
        if (!m_joined || m_linkUp)
            return;
        m_lost = true;
        for (Remote& remote : m_remotes) {
            remote.present = false;
            remote.sound.clear();
        }
        if (m_transport)
            m_transport->drop();
        log(QStringLiteral("connection lost"));
        report([](Observer& o) { o.onConnectionLost(); });
    });
    m_captureTimer->setTimerType(Qt::PreciseTimer);
    connect(m_captureTimer, &QTimer::timeout, this, &Core::captureTick);
    m_audioTimer->setTimerType(Qt::PreciseTimer);
    m_audioTimer->setInterval(kAudioTickMs);
    connect(m_audioTimer, &QTimer::timeout, this, &Core::audioTick);
    connect(m_indicationTimer, &QTimer::timeout, this, &Core::indicationTick);
    m_statsTimer->setInterval(qMax(10, m_options.statsIntervalMs));
    connect(m_statsTimer, &QTimer::timeout, this, &Core::statsTick);
}

ZQRtcLocalEngine::Core::~Core() {
    m_link->detach();
}

void ZQRtcLocalEngine::Core::setObserver(Observer* observer) {
    QMutexLocker locker(&m_observerMutex);
    m_observer = observer;
}

void ZQRtcLocalEngine::Core::shutdown() {
    leave();
    m_link->detach();
    m_previewing = false;
    m_captureTestView = {};
    m_recordingTest = false;
    m_lastmileTest = false;
    m_echo = Echo::Off;
    stopMixing();
    stopAllEffects();
    stopPlaybackTest();
    update();
}

void ZQRtcLocalEngine::Core::report(const std::function<void(Observer&)>& call) {
    QMutexLocker locker(&m_observerMutex);
    if (m_observer)
        call(*m_observer);
}

void ZQRtcLocalEngine::Core::reportLater(std::function<void(Observer&)> call) {
    QMetaObject::invokeMethod(
        this, [this, call = std::move(call)] { report(call); }, Qt::QueuedConnection);
}

void ZQRtcLocalEngine::Core::log(const QString& line) {
    qCDebug(lcRtcEngine).noquote() << line;
    if (!m_log.isOpen())
        return;
    m_log.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + line.toUtf8() +
                '\n');
    m_log.flush();
}

int ZQRtcLocalEngine::Core::setLogFile(const QString& path) {
    m_log.close();
    m_log.setFileName(path);
    if (path.isEmpty() || !m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return ZQRtc::Failed;
    log(QStringLiteral("engine %1").arg(ZQRtcLocalEngine::version()));
    return ZQRtc::Ok;
}

// ---- modules

int ZQRtcLocalEngine::Core::enableVideo(bool enabled) {
    m_videoEnabled = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableAudio(bool enabled) {
    m_audioEnabled = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableLocalVideo(bool enabled) {
    m_localVideoEnabled = enabled;
    publishState();
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableDualStream(bool enabled) {
    m_dualStream = enabled;
    applyEncoding();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setVideoEncoding(const ZQRtc::VideoEncoding& encoding) {
    if (encoding.size.isEmpty() || encoding.frameRate <= 0 || encoding.bitrateKbps <= 0)
        return ZQRtc::InvalidArgument;
    m_encoding = encoding;
    m_encoding.frameRate = qMin(m_encoding.frameRate, 60);
    if (m_capturing)
        m_captureTimer->setInterval(1000 / m_encoding.frameRate);
    applyEncoding();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLowStreamEncoding(const ZQRtc::VideoEncoding& encoding) {
    if (encoding.size.isEmpty() || encoding.frameRate <= 0 || encoding.bitrateKbps <= 0)
        return ZQRtc::InvalidArgument;
    m_lowEncoding = encoding;
    applyEncoding();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::applyEncoding() {
    if (m_transport)
        m_transport->setVideoEncoding(m_encoding, m_lowEncoding, m_dualStream);
}

int ZQRtcLocalEngine::Core::setRemoteDefaultStream(ZQRtc::StreamType stream) {
    m_remoteDefault = stream;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLocalView(const ZQRtcVideoRenderRef& view, RenderMode mode, bool mirror) {
    if (!m_localView.isEmpty() && !(m_localView == view))
        render(m_localView, {}, m_localMode);
    m_localView = view;
    m_localMode = mode;
    m_mirror = mirror;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setPreview(bool on) {
    m_previewing = on;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setRemoteView(quint64 uid, const ZQRtcVideoRenderRef& view, RenderMode mode) {
    if (uid == 0)
        return ZQRtc::InvalidArgument;
    Remote& remote = m_remotes[uid];
    if (!remote.view.isEmpty() && !(remote.view == view))
        render(remote.view, {}, remote.mode);
    remote.view = view;
    remote.mode = mode;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setRemoteStream(quint64 uid, ZQRtc::StreamType stream) {
    if (!m_remotes.contains(uid))
        return ZQRtc::InvalidArgument;
    m_remotes[uid].stream = stream;
    applyReceive(uid);
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::applyReceive(quint64 uid) {
    const auto found = m_remotes.constFind(uid);
    if (!m_transport || found == m_remotes.cend() || !found->present)
        return;
    std::optional<ZQRtc::StreamType> video;
    if (!found->videoMutedByMe)
        video = found->stream.value_or(m_remoteDefault);
    m_transport->receive(uid, !found->audioMutedByMe, video);
}

// ---- channel

std::unique_ptr<ZQRtcTransport> ZQRtcLocalEngine::Core::makeTransport() {
    const ZQSettings& settings = ZQSettings::shared();
    const QString server = settings.value(QLatin1String(ZQSettings::MediaServer)).trimmed();
    if (server.isEmpty())
        return std::make_unique<ZQRtcHubTransport>(m_link);
    QString why;
    if (!ZQRtcMediaServer::isUsable(server, &why)) {
        log(QStringLiteral("media server not used: %1").arg(why));
        return nullptr;
    }
    ZQRtcTransportFactory* factory = ZQRtcTransportFactory::system();
    if (!factory) {
        log(QStringLiteral("media server not reachable: the media module is not available"));
        return nullptr;
    }
    return factory->make(server, settings.value(QLatin1String(ZQSettings::MediaServerToken)), m_link);
}

int ZQRtcLocalEngine::Core::join(const QString& channel, quint64 uid) {
    if (m_joined)
        return ZQRtc::JoinRejected;
    if (channel.isEmpty() || channel.size() > 64)
        return ZQRtc::InvalidArgument;
    if (uid == 0)
        uid = quint64(QDateTime::currentMSecsSinceEpoch() % 0x7fffffff) + 1;
    m_transport = makeTransport();
    if (!m_transport) {
        reportLater([](Observer& o) { o.onError(ZQRtc::GeneralFailure); });
        return ZQRtc::Refused;
    }
    applyEncoding();
    m_channel = channel;
    m_uid = uid;
    m_joined = true;
    m_confirmed = false;
    m_linkUp = true;
    m_lost = false;
    m_joinedFor.start();
    m_txBytes = m_rxBytes = 0;
    const int result = m_transport->join(channel, uid, {m_audioMuted, m_videoMuted, m_localVideoEnabled});
    if (result < 0) {
        log(QStringLiteral("channel %1 cannot be entered as user %2").arg(channel).arg(uid));
        endChannel();
        return result;
    }
    update();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::transportJoined() {
    if (!m_joined || m_confirmed)
        return;
    m_confirmed = true;
    log(QStringLiteral("joined channel %1 as %2").arg(m_channel).arg(m_uid));
    const QString channel = m_channel;
    const quint64 uid = m_uid;
    const int elapsed = int(m_joinedFor.elapsed());
    report([&](Observer& o) { o.onJoinedChannel(channel, uid, elapsed); });
}

void ZQRtcLocalEngine::Core::transportJoinFailed(int code) {
    if (!m_joined)
        return;
    log(QStringLiteral("channel %1 did not take user %2 (error %3)").arg(m_channel).arg(m_uid).arg(code));
    endChannel();
    report([code](Observer& o) { o.onError(code); });
}

void ZQRtcLocalEngine::Core::transportFailed(int code) {
    if (m_joined)
        report([code](Observer& o) { o.onError(code); });
}

void ZQRtcLocalEngine::Core::endChannel() {
    if (m_transport)
        m_transport->leave();
    m_transport.reset();
    for (const Remote& remote : std::as_const(m_remotes)) {
        if (!remote.view.isEmpty())
            render(remote.view, {}, remote.mode);
    }
    m_remotes.clear();
    m_joined = false;
    m_confirmed = false;
    m_lostTimer->stop();
    m_channel.clear();
    m_uid = 0;
    update();
}

int ZQRtcLocalEngine::Core::leave() {
    if (!m_joined)
        return ZQRtc::Ok;
    log(QStringLiteral("left channel %1").arg(m_channel));
    endChannel();
    reportLater([](Observer& o) { o.onLeftChannel(); });
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::linkChanged(bool up) {
    if (!m_joined || m_linkUp == up)
        return;
    m_linkUp = up;
    if (!up) {
        log(QStringLiteral("connection interrupted"));
        report([](Observer& o) { o.onConnectionInterrupted(); });
        m_lostTimer->start(m_options.connectionLostMs);
        return;
    }
    m_lostTimer->stop();
    m_lost = false;
    log(QStringLiteral("connection back"));
    const QString channel = m_channel;
    const quint64 uid = m_uid;
    const int elapsed = int(m_joinedFor.elapsed());
    if (!m_confirmed) {
        transportJoined();
        return;
    }
    report([&](Observer& o) { o.onRejoinedChannel(channel, uid, elapsed); });
}

void ZQRtcLocalEngine::Core::peerJoined(quint64 uid, ZQRtcTransport::PeerState state) {
    if (!m_joined)
        return;
    Remote& remote = m_remotes[uid];
    if (remote.present) {
        peerStateChanged(uid, state);
        return;
    }
    remote.present = true;
    remote.state = state;
    remote.size = QSize();
    remote.sound.clear();
    applyReceive(uid);
    const int elapsed = int(m_joinedFor.elapsed());
    log(QStringLiteral("user %1 joined").arg(uid));
    report([&](Observer& o) {
        o.onRemoteJoined(uid, elapsed);
        if (state.audioMuted)
            o.onRemoteAudioMuted(uid, true);
        if (state.videoMuted)
            o.onRemoteVideoMuted(uid, true);
        if (!state.videoEnabled)
            o.onRemoteVideoEnabled(uid, false);
    });
}

void ZQRtcLocalEngine::Core::peerLeft(quint64 uid, ZQRtc::OfflineReason reason) {
    auto found = m_remotes.find(uid);
    if (!m_joined || found == m_remotes.end() || !found->present)
        return;
    found->present = false;
    found->windowLevel = 0;
    found->sound.clear();
    log(QStringLiteral("user %1 left").arg(uid));
    report([&](Observer& o) { o.onRemoteOffline(uid, reason); });
}

void ZQRtcLocalEngine::Core::peerStateChanged(quint64 uid, ZQRtcTransport::PeerState state) {
    auto found = m_remotes.find(uid);
    if (!m_joined || found == m_remotes.end() || !found->present)
        return;
    const ZQRtcLocalHub::PeerState old = std::exchange(found->state, state);
    report([&](Observer& o) {
        if (old.audioMuted != state.audioMuted)
            o.onRemoteAudioMuted(uid, state.audioMuted);
        if (old.videoMuted != state.videoMuted)
            o.onRemoteVideoMuted(uid, state.videoMuted);
        if (old.videoEnabled != state.videoEnabled)
            o.onRemoteVideoEnabled(uid, state.videoEnabled);
    });
}

void ZQRtcLocalEngine::Core::publishState() {
    if (m_transport)
        m_transport->setState({m_audioMuted, m_videoMuted, m_localVideoEnabled});
}

int ZQRtcLocalEngine::Core::muteLocalAudio(bool muted) {
    m_audioMuted = muted;
    publishState();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::muteLocalVideo(bool muted) {
    m_videoMuted = muted;
    publishState();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::muteRemote(quint64 uid, bool audio, bool muted) {
    auto found = m_remotes.find(uid);
    if (found == m_remotes.end())
        return ZQRtc::InvalidArgument;
    (audio ? found->audioMutedByMe : found->videoMutedByMe) = muted;
    if (audio && muted)
        found->sound.clear();
    applyReceive(uid);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setPlaybackVolume(int volume) {
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    m_playbackVolume = volume;
    return ZQRtc::Ok;
}

// ---- devices

int ZQRtcLocalEngine::Core::setDevice(ZQRtc::DeviceKind kind, const QString& id) {
    if (id.isEmpty() || !ZQRtcLocalDevices::contains(kind, id))
        return ZQRtc::InvalidArgument;
    if (currentDevice(kind) == id) {
        m_devices.insert(int(kind), id);
        return ZQRtc::Ok;
    }
    m_devices.insert(int(kind), id);
    log(QStringLiteral("device %1 selected").arg(id));
    switch (kind) {
    case ZQRtc::DeviceKind::Camera:
        if (m_capturing)
            openCamera();
        break;
    case ZQRtc::DeviceKind::Microphone:
        if (m_microphone)
            openMicrophone();
        break;
    case ZQRtc::DeviceKind::Speaker:
        if (m_speaker) {
            closeMicrophone();
            openSpeaker();
            update();
        }
        break;
    }
    return ZQRtc::Ok;
}

QString ZQRtcLocalEngine::Core::currentDevice(ZQRtc::DeviceKind kind) const {
    const QString chosen = m_devices.value(int(kind));
    return chosen.isEmpty() ? ZQRtcLocalDevices::defaultId(kind) : chosen;
}

void ZQRtcLocalEngine::Core::openCamera() {
    delete std::exchange(m_camera, nullptr);
    m_cameraReady = false;
    const QString id = currentDevice(ZQRtc::DeviceKind::Camera);
    if (id == QLatin1String(ZQRtc::TestPatternCameraId))
        return;
    ZQRtcLocalMedia* media = ZQRtcLocalMedia::system();
    m_camera = media ? media->openCamera(id, this) : nullptr;
    if (!m_camera) {
        log(QStringLiteral("camera %1 could not be opened").arg(id));
        reportLater([](Observer& o) { o.onError(ZQRtc::CameraStartFailed); });
        return;
    }
    connect(m_camera, &ZQRtcCameraSource::failed, this, [this](const QString& reason) {
        log(QStringLiteral("camera failed: %1").arg(reason));
        report([](Observer& o) { o.onError(ZQRtc::CameraStartFailed); });
    });
}

void ZQRtcLocalEngine::Core::openMicrophone() {
    closeMicrophone();
    const QString id = currentDevice(ZQRtc::DeviceKind::Microphone);
    if (id.isEmpty())
        return; // no microphone: the own audio is silence
    ZQRtcLocalMedia* media = ZQRtcLocalMedia::system();
    // The echo canceller listens to the speaker, which is therefore opened first.
    if (!m_speaker && audioWanted())
        openSpeaker();
    m_microphone = media ? media->openMicrophone(id, m_processing, m_speaker, this) : nullptr;
    if (!m_microphone || !m_microphone->isOpen()) {
        log(QStringLiteral("microphone %1 could not be started").arg(id));
        reportLater([](Observer& o) { o.onError(ZQRtc::RecordingStartFailed); });
    }
}

void ZQRtcLocalEngine::Core::closeMicrophone() {
    delete std::exchange(m_microphone, nullptr);
}

int ZQRtcLocalEngine::Core::setEchoCancellation(bool enabled) {
    if (m_processing.echoCancellation == enabled)
        return ZQRtc::Ok;
    m_processing.echoCancellation = enabled;
    log(QStringLiteral("echo cancellation %1").arg(enabled ? "on" : "off"));
    if (m_microphone)
        openMicrophone();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::openSpeaker() {
    delete std::exchange(m_speaker, nullptr);
    const QString id = currentDevice(ZQRtc::DeviceKind::Speaker);
    if (id.isEmpty())
        return; // no speaker: what plays is timed by the engine's clock alone
    ZQRtcLocalMedia* media = ZQRtcLocalMedia::system();
    m_speaker = media ? media->openSpeaker(id, this) : nullptr;
    if (!m_speaker || !m_speaker->isOpen()) {
        log(QStringLiteral("speaker %1 could not be started").arg(id));
        reportLater([](Observer& o) { o.onError(ZQRtc::PlayoutStartFailed); });
    }
}

// ---- what runs

bool ZQRtcLocalEngine::Core::captureWanted() const {
    const bool forChannel = m_videoEnabled && m_localVideoEnabled && (m_previewing || m_joined);
    return forChannel || !m_captureTestView.isEmpty();
}

bool ZQRtcLocalEngine::Core::audioWanted() const {
    return (m_audioEnabled && m_joined) || m_recordingTest || m_echo != Echo::Off || m_mixing ||
           !m_effects.isEmpty() || m_playbackTest;
}

void ZQRtcLocalEngine::Core::update() {
    const bool capture = captureWanted();
    if (capture && !m_capturing) {
        m_capturing = true;
        m_cameraReady = false;
        openCamera();
        m_captureTimer->start(1000 / qMax(1, m_encoding.frameRate));
    } else if (!capture && m_capturing) {
        m_capturing = false;
        m_captureTimer->stop();
        delete std::exchange(m_camera, nullptr);
        render(m_localView, {}, m_localMode);
        render(m_captureTestView, {}, m_localMode);
        log(QStringLiteral("camera capture stopped"));
        reportLater([](Observer& o) { o.onLocalVideoStopped(); });
    }

    const bool audio = audioWanted();
    const bool recording = (m_audioEnabled && m_joined) || m_recordingTest || m_echo == Echo::Recording;
    // The speaker before the microphone, whose echo canceller listens to it.
    if (audio && !m_speaker)
        openSpeaker();
    else if (!audio && m_speaker) {
        closeMicrophone();
        delete std::exchange(m_speaker, nullptr);
    }
    if (recording && !m_microphone)
        openMicrophone();
    else if (!recording && m_microphone)
        closeMicrophone();
    if (audio && !m_audioTimer->isActive()) {
        m_audioClock.start();
        m_audioFrames = 0;
        m_audioTimer->start();
    } else if (!audio)
        m_audioTimer->stop();

    const int indicationMs = m_joined ? m_indicationMs : (m_recordingTest ? m_recordingTestMs : 0);
    if (indicationMs > 0 && (!m_indicationTimer->isActive() || m_indicationTimer->interval() != indicationMs))
        m_indicationTimer->start(indicationMs);
    else if (indicationMs <= 0)
        m_indicationTimer->stop();

    const bool stats = m_joined || m_lastmileTest;
    if (stats && !m_statsTimer->isActive()) {
        m_statsDueAt = ZQRtcLocalHub::nowMs() + m_statsTimer->interval();
        m_sentBytes = 0;
        m_sentFrames = 0;
        m_statsTimer->start();
    } else if (!stats) {
        m_statsTimer->stop();
    }
}

void ZQRtcLocalEngine::Core::render(const ZQRtcVideoRenderRef& view, const ZQRtcVideoFrame& frame,
                                    RenderMode mode) {
    if (view.isEmpty())
        return;
    ZQMainThread::post([view, frame, mode] {
        if (ZQRtcVideoRenderTarget* target = view.target())
            target->renderVideoFrame(frame, mode);
    });
}

void ZQRtcLocalEngine::Core::captureTick() {
    const auto takenAt = std::chrono::steady_clock::now();
    ZQRtcVideoFrame frame;
    if (m_camera) {
        const QImage latest = m_camera->latestFrame();
        if (!latest.isNull())
            frame = ZQRtcCameraFrame::filled(latest, m_encoding.size);
    } else {
        frame = ZQRtcTestPattern::planes(m_encoding.size, m_uid, m_frameIndex, m_encoding.frameRate);
    }
    if (frame.isNull())
        return; // the camera has delivered nothing yet
    frame.setCapturedAt(takenAt);
    ++m_frameIndex;
    if (!m_cameraReady) {
        m_cameraReady = true;
        log(QStringLiteral("camera ready"));
        report([](Observer& o) { o.onCameraReady(); });
    }
    const ZQRtcVideoFrame shown = m_mirror ? frame.mirrored() : frame;
    if (m_videoEnabled && (m_previewing || m_joined))
        render(m_localView, shown, m_localMode);
    render(m_captureTestView, shown, m_localMode);

    if (!m_confirmed || !m_linkUp || m_videoMuted || !m_videoEnabled || !m_localVideoEnabled)
        return;
    if (m_transport->wantsVideo(ZQRtc::StreamType::High)) {
        const int bytes = m_transport->publishVideo(frame, ZQRtc::StreamType::High);
        m_sentBytes += bytes;
        ++m_sentFrames;
        m_txBytes += quint64(bytes);
    }
    // The low stream at its own rate, out of the frames captured.
    const int every = qMax(1, m_encoding.frameRate / qMax(1, m_lowEncoding.frameRate));
    if (m_dualStream && m_frameIndex % every == 0 && m_transport->wantsVideo(ZQRtc::StreamType::Low)) {
        const QImage small = frame.toImage(m_lowEncoding.size)
                                 .scaled(m_lowEncoding.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_txBytes += quint64(m_transport->publishVideo(small, ZQRtc::StreamType::Low));
    }
}

void ZQRtcLocalEngine::Core::videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet) {
    auto found = m_remotes.find(uid);
    if (!m_joined || !m_linkUp || found == m_remotes.end() || !found->present || found->videoMutedByMe)
        return;
    m_rxBytes += quint64(packet.encodedBytes);
    const ZQRtcVideoFrame frame =
        packet.picture.isNull() ? ZQRtcVideoFrame(QImage::fromData(packet.jpeg, "JPG")) : packet.picture;
    if (frame.isNull())
        return;
    Remote& remote = *found;
    remote.videoBytes += packet.encodedBytes;
    ++remote.videoFrames;
    if (packet.sentAtMs >= 0) {
        remote.delaySum += ZQRtcLocalHub::nowMs() - packet.sentAtMs;
        ++remote.delayCount;
    }
    if (frame.size() != remote.size) {
        remote.size = frame.size();
        const QSize size = frame.size();
        report([&](Observer& o) { o.onVideoSizeChanged(uid, size, 0); });
    }
    render(remote.view, frame, remote.mode);
}

// ---- audio

void ZQRtcLocalEngine::Core::audioTick() {
    // The sound cards and the others go on at their own pace however busy
    // this thread is: a tick that came too late to be taken is made up now,
    // else the microphone's sound would pile up and the speaker's run late.
    // After a long stall the engine starts again from now.
    const qint64 due = m_audioClock.elapsed() / kAudioTickMs;
    if (due - m_audioFrames > kMostFramesMadeUp)
        m_audioFrames = due - 1;
    while (m_audioFrames < due && m_audioTimer->isActive()) {
        ++m_audioFrames;
        audioFrame();
    }
}

void ZQRtcLocalEngine::Core::audioFrame() {
    QVector<qint16> recorded =
        m_microphone ? m_microphone->read(kSamplesPerTick) : QVector<qint16>(kSamplesPerTick, 0);
    if (m_recordingVolume != 100) {
        for (qint16& s : recorded)
            s = qint16(qBound(-32768, int(s) * m_recordingVolume / 100, 32767));
    }
    // What the others get besides the voice: published mixing and effects.
    QVector<qint16> published(kSamplesPerTick, 0);
    bool replaced = false;
    QVector<qint16> played(kSamplesPerTick, 0);

    if (m_mixing) {
        const QVector<qint16> mixed = m_mixing->read(kSamplesPerTick, m_mixingVolume / 100.0);
        mixInto(played, mixed);
        if (!m_mixingLoopback) {
            mixInto(published, mixed);
            replaced = m_mixingReplace;
        }
        if (m_mixing->isFinished())
            stopMixing();
    }
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        const QVector<qint16> effect = it->clip->read(kSamplesPerTick, it->gain);
        mixInto(played, effect);
        if (it->publish)
            mixInto(published, effect);
        if (it->clip->isFinished()) {
            delete it->clip;
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    if (m_playbackTest)
        mixInto(played, m_playbackTest->read(kSamplesPerTick));
    mixRemotes(played);
    if (m_echo == Echo::Recording) {
        m_echoSamples += recorded;
        if (m_echoSamples.size() * 1000 / ZQRtcAudioClip::SampleRate >= m_options.echoRecordMs)
            m_echo = Echo::Playing;
    } else if (m_echo == Echo::Playing) {
        mixInto(played, m_echoSamples.mid(m_echoPlayed, kSamplesPerTick));
        m_echoPlayed += kSamplesPerTick;
        if (m_echoPlayed >= m_echoSamples.size())
            stopEchoTest();
    }
    if (m_speaker)
        m_speaker->write(played);

    QVector<qint16> sent = recorded;
    if (replaced)
        sent = published;
    else
        mixInto(sent, published);

    const int level = levelOf(sent);
    m_windowLevel = qMax(m_windowLevel, level);
    if (m_confirmed && m_linkUp && m_audioEnabled && !m_audioMuted) {
        m_txBytes += quint64(sent.size()) * 2;
        m_transport->publishAudio({sent, ZQRtcLocalHub::nowMs(), 0});
    }
    if (!audioWanted())
        update();
}

void ZQRtcLocalEngine::Core::audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame) {
    auto found = m_remotes.find(uid);
    if (!m_joined || !m_linkUp || found == m_remotes.end() || !found->present)
        return;
    m_rxBytes += quint64(frame.encodedBytes);
    found->bytes += frame.encodedBytes;
    ++found->audioPackets;
    if (frame.sentAtMs >= 0) {
        found->delaySum += ZQRtcLocalHub::nowMs() - frame.sentAtMs;
        ++found->delayCount;
    }
    if (found->audioMutedByMe)
        return;
    found->sound.push(frame.samples);
}

void ZQRtcLocalEngine::Core::mixRemotes(QVector<qint16>& played) {
    if (!m_joined)
        return;
    for (Remote& remote : m_remotes) {
        QVector<qint16> samples = remote.sound.take();
        if (samples.isEmpty())
            continue;
        samples.resize(kSamplesPerTick);
        scale(samples, m_playbackVolume);
        remote.windowLevel = qMax(remote.windowLevel, levelOf(samples));
        mixInto(played, samples);
    }
}

int ZQRtcLocalEngine::Core::enableVolumeIndication(int intervalMs, int smooth) {
    m_indicationMs = intervalMs > 0 ? qMax(10, intervalMs) : 0;
    m_smooth = qBound(1, smooth, 10);
    m_levelHistory.clear();
    update();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::indicationTick() {
    m_levelHistory.push_back(m_windowLevel);
    while (int(m_levelHistory.size()) > m_smooth)
        m_levelHistory.pop_front();
    int sum = 0;
    for (const int level : m_levelHistory)
        sum += level;
    const int own = sum / int(m_levelHistory.size());
    m_windowLevel = 0;

    QList<ZQRtc::Speaker> speakers{{0, own}};
    int total = own;
    if (m_joined) {
        for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
            if (it->present && it->windowLevel > 0) {
                speakers.append({it.key(), it->windowLevel});
                total = qMax(total, it->windowLevel);
            }
            it->windowLevel = 0;
        }
    }
    report([&](Observer& o) { o.onAudioVolumes(speakers, total); });
}

int ZQRtcLocalEngine::Core::setRecordingVolume(int volume) {
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    m_recordingVolume = volume;
    return ZQRtc::Ok;
}

ZQRtcAudioClip* ZQRtcLocalEngine::Core::makeClip(const QString& file, int plays) {
    auto* clip = new ZQRtcAudioClip(file, plays, this);
    connect(clip, &ZQRtcAudioClip::failed, this, [this, clip, file](const QString& reason) {
        log(QStringLiteral("cannot play %1: %2").arg(file, reason));
        report([](Observer& o) { o.onWarning(ZQRtc::AudioFileOpenFailed); });
        if (clip == m_mixing)
            stopMixing();
        if (clip == m_playbackTest)
            stopPlaybackTest();
        for (auto it = m_effects.begin(); it != m_effects.end(); ++it) {
            if (it->clip == clip) {
                stopEffect(it.key());
                break;
            }
        }
    });
    // A failure while starting is handled once this operation has returned.
    QMetaObject::invokeMethod(clip, &ZQRtcAudioClip::start, Qt::QueuedConnection);
    return clip;
}

int ZQRtcLocalEngine::Core::startMixing(const QString& file, bool loopback, bool replace, int cycles) {
    if (file.isEmpty())
        return ZQRtc::InvalidArgument;
    stopMixing();
    m_mixing = makeClip(file, cycles);
    m_mixingLoopback = loopback;
    m_mixingReplace = replace;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setMixingPosition(int positionMs) {
    if (!m_mixing)
        return ZQRtc::NotReady;
    if (positionMs < 0)
        return ZQRtc::InvalidArgument;
    m_mixing->setPositionMs(positionMs);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::mixingPosition() const {
    return m_mixing ? int(m_mixing->positionMs()) : ZQRtc::NotReady;
}

int ZQRtcLocalEngine::Core::mixingDuration() const {
    return m_mixing ? int(m_mixing->durationMs()) : ZQRtc::NotReady;
}

int ZQRtcLocalEngine::Core::setMixingPaused(bool paused) {
    if (!m_mixing)
        return ZQRtc::NotReady;
    m_mixing->setPaused(paused);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setMixingVolume(int volume) {
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    m_mixingVolume = volume;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopMixing() {
    if (!m_mixing)
        return ZQRtc::Ok;
    m_mixing->deleteLater();
    m_mixing = nullptr;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::playEffect(int soundId, const QString& file, int loops, double gain,
                                       bool publish) {
    if (file.isEmpty() || gain < 0)
        return ZQRtc::InvalidArgument;
    stopEffect(soundId);
    m_effects.insert(soundId, Effect{makeClip(file, loops < 0 ? -1 : loops + 1), gain / 100.0, publish});
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopEffect(int soundId) {
    const auto found = m_effects.find(soundId);
    if (found == m_effects.end())
        return ZQRtc::Ok;
    found->clip->deleteLater();
    m_effects.erase(found);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopAllEffects() {
    for (const Effect& effect : std::as_const(m_effects))
        effect.clip->deleteLater();
    m_effects.clear();
    return ZQRtc::Ok;
}

// ---- device tests

int ZQRtcLocalEngine::Core::startRecordingTest(int intervalMs) {
    if (intervalMs < 10)
        return ZQRtc::InvalidArgument;
    m_recordingTest = true;
    m_recordingTestMs = intervalMs;
    m_levelHistory.clear();
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopRecordingTest() {
    m_recordingTest = false;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::startPlaybackTest(const QString& file) {
    const QString path = file.startsWith(QLatin1String("qrc:")) ? file.mid(3) : file;
    if (path.isEmpty() || !QFile::exists(path))
        return ZQRtc::InvalidArgument;
    stopPlaybackTest();
    m_playbackTest = makeClip(path, -1);
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopPlaybackTest() {
    if (m_playbackTest)
        std::exchange(m_playbackTest, nullptr)->deleteLater();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setCaptureTest(const ZQRtcVideoRenderRef& view) {
    if (!m_captureTestView.isEmpty() && !(m_captureTestView == view))
        render(m_captureTestView, {}, m_localMode);
    m_captureTestView = view;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLastmileTest(bool enabled) {
    m_lastmileTest = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::startEchoTest() {
    if (m_joined)
        return ZQRtc::Refused;
    m_echo = Echo::Recording;
    m_echoSamples.clear();
    m_echoPlayed = 0;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopEchoTest() {
    m_echo = Echo::Off;
    m_echoSamples.clear();
    return ZQRtc::Ok;
}

// ---- statistics

int ZQRtcLocalEngine::Core::quality(qint64 delayMs, int lossPercent) const {
    const qint64 score = delayMs + qint64(lossPercent) * 20;
    if (score < 50)
        return 1;
    if (score < 100)
        return 2;
    if (score < 200)
        return 3;
    if (score < 400)
        return 4;
    if (score < 800)
        return 5;
    return 6;
}

double ZQRtcLocalEngine::Core::cpuUsage() {
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return 0;
    quint64 total = 0;
    for (qsizetype i = 1; i < fields.size(); ++i)
        total += fields[i].toULongLong();
    const quint64 idle = fields[4].toULongLong() + (fields.size() > 5 ? fields[5].toULongLong() : 0);
    const quint64 totalDelta = total - std::exchange(m_cpuTotal, total);
    const quint64 idleDelta = idle - std::exchange(m_cpuIdle, idle);
    if (totalDelta == 0 || idleDelta > totalDelta)
        return 0;
    return 100.0 * double(totalDelta - idleDelta) / double(totalDelta);
}

void ZQRtcLocalEngine::Core::statsTick() {
    const qint64 now = ZQRtcLocalHub::nowMs();
    m_lastLateness = qMax<qint64>(0, now - m_statsDueAt);
    m_statsDueAt = now + m_statsTimer->interval();
    const double seconds = m_statsTimer->interval() / 1000.0;

    const double sentKbps = m_sentBytes * 8 / 1000.0 / seconds;
    if (m_lastmileTest) {
        const int q = quality(m_lastLateness, 0);
        report([&](Observer& o) { o.onLastmileQuality(q); });
    }
    if (m_confirmed) {
        const ZQRtc::LocalVideoStats local{int(std::lround(sentKbps)),
                                           int(std::lround(m_sentFrames / seconds))};
        QList<ZQRtc::RemoteVideoStats> videos;
        QList<ZQRtc::RemoteAudioStats> audios;
        QList<std::pair<quint64, int>> qualities;
        qint64 delaySum = 0;
        int delayCount = 0;
        const int expectedAudio = m_statsTimer->interval() / kAudioTickMs;
        // Where the transport measures the way itself (a media server's round
        // trip and packet loss), its figures count; else those of the frames.
        const ZQRtcTransport::Stats measured = m_transport ? m_transport->stats() : ZQRtcTransport::Stats{};
        for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
            Remote& r = *it;
            if (!r.present)
                continue;
            const ZQRtcTransport::PeerStats peer = measured.peers.value(it.key());
            qint64 delay = r.delayCount ? r.delaySum / r.delayCount : m_lastLateness;
            if (peer.delayMs) {
                delay = *peer.delayMs;
                delaySum += delay;
                ++delayCount;
            } else {
                delaySum += r.delaySum;
                delayCount += r.delayCount;
            }
            if (r.state.videoEnabled && !r.state.videoMuted && !r.videoMutedByMe) {
                videos.append({it.key(), r.size.width(), r.size.height(),
                               int(std::lround(r.videoBytes * 8 / 1000.0 / seconds)),
                               int(std::lround(r.videoFrames / seconds)),
                               r.stream.value_or(m_remoteDefault)});
            }
            if (!r.state.audioMuted) {
                const int loss = peer.audioLossPercent
                                     ? qBound(0, *peer.audioLossPercent, 100)
                                     : qBound(0, 100 - r.audioPackets * 100 / qMax(1, expectedAudio), 100);
                audios.append({it.key(), quality(delay, loss), int(delay), loss});
            }
            qualities.append({it.key(), quality(delay, 0)});
            r.videoBytes = r.delaySum = 0;
            r.videoFrames = r.audioPackets = r.delayCount = 0;
        }
        // A cut link carries nothing: its figures are of the time before.
        const int own =
            !m_linkUp ? kQualityDown : quality(delayCount ? delaySum / delayCount : m_lastLateness, 0);
        const int ownTx =
            !m_linkUp ? kQualityDown : quality(measured.rttMs ? *measured.rttMs / 2 : m_lastLateness, 0);
        const int users = 1 + int(std::count_if(m_remotes.cbegin(), m_remotes.cend(),
                                                [](const Remote& r) { return r.present; }));
        ZQRtc::ChannelStats channel{cpuUsage(), users, m_txBytes, m_rxBytes};
        report([&](Observer& o) {
            o.onChannelStats(channel);
            o.onLocalVideoStats(local);
            for (const ZQRtc::RemoteVideoStats& v : videos)
                o.onRemoteVideoStats(v);
            for (const ZQRtc::RemoteAudioStats& a : audios)
                o.onRemoteAudioStats(a);
            o.onNetworkQuality(0, ownTx, own);
            for (const auto& [uid, q] : qualities)
                o.onNetworkQuality(uid, q, q);
            o.onStatsReported();
        });
    }
    m_sentBytes = 0;
    m_sentFrames = 0;
}
