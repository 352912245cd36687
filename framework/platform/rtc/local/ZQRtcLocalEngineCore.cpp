/*
 * Builds and tears down the engine core, and takes the settings for the audio and video modules,
 * encodings, streams and views. The setters run on the engine's thread, store their value and,
 * where something running depends on it, pass it on: to update(), which starts and stops devices
 * and timers, or to applyEncoding() and applyReceive(), which tell the transport. Results go back
 * through report(), which calls the observer at once under m_observerMutex, or reportLater(),
 * which queues that same call.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcLocalEngineLink.h"
#include "platform/media/ZQMediaDevices.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRtcEngine, "tandeo.rtc.engine")

ZQRtcLocalEngine::Core::Core(std::shared_ptr<ZQRtcLocalHub> hub, ZQRtcLocalEngineOptions options,
                             ZQTimerSource& timers)
    : m_options(options)
    , m_hub(std::move(hub))
    , m_lostTimer(timers, this)
    , m_captureTimer(timers, this)
    , m_audioTimer(timers, this)
    , m_indicationTimer(timers, this)
    , m_statsTimer(timers, this) {
    // The link holds a plain pointer to this core, so it has to be detached before the core goes;
    // shutdown() and the destructor both do so.
    m_link = std::make_shared<Link>(this);
    ZQMediaDevices::system().watchAudioDevices(this, [this] {
        log(QStringLiteral("audio devices changed"));
        report([](Observer& o) { o.onAudioDevicesChanged(); });
    });
}

ZQRtcLocalEngine::Core::~Core() {
    m_link->detach();
}

void ZQRtcLocalEngine::Core::setObserver(Observer* observer) {
    // report() keeps this mutex for the whole of its call, so once this returns the previous
    // observer is no longer in use and may be destroyed. The mutex is not recursive: an observer
    // must not call setObserver() from within a report.
    QMutexLocker locker(&m_observerMutex);
    m_observer = observer;
}

// Leaves the channel and detaches the link first, so that the transport can queue nothing new.
// Then the preview and the tests are cleared, since captureWanted() and audioWanted() look at
// them, and the closing update() stops whatever no longer has a reason to run.
void ZQRtcLocalEngine::Core::shutdown() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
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

// The observer is looked up when the queued call runs, not here: one set in the meantime gets the
// report, and after setObserver(nullptr) nobody does.
void ZQRtcLocalEngine::Core::reportLater(std::function<void(Observer&)> call) {
    ZQWorkerThread::postTo(this, [this, call = std::move(call)] { report(call); });
}

void ZQRtcLocalEngine::Core::log(const QString& line) {
    qCDebug(lcRtcEngine).noquote() << line;
    if (!m_log.isOpen())
        return;
    m_log.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + line.toUtf8() +
                '\n');
    // Flushed line by line, so the file is current even if the process ends abruptly.
    m_log.flush();
}

int ZQRtcLocalEngine::Core::setLogFile(const QString& path) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The file must be closed before its name can change. An empty path therefore ends logging to
    // a file, though the call then returns Failed.
    m_log.close();
    m_log.setFileName(path);
    if (path.isEmpty() || !m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return ZQRtc::Failed;
    log(QStringLiteral("engine %1").arg(ZQRtcLocalEngine::version()));
    return ZQRtc::Ok;
}

// ---- modules

int ZQRtcLocalEngine::Core::enableVideo(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_videoEnabled = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableAudio(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_audioEnabled = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableLocalVideo(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_localVideoEnabled = enabled;
    publishState();
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::enableDualStream(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_dualStream = enabled;
    applyEncoding();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setVideoEncoding(const ZQRtc::VideoEncoding& encoding) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Checked before anything is stored, so a refused encoding leaves the current one in force.
    // The frame rate must be positive because it is a divisor below.
    if (encoding.size.isEmpty() || encoding.frameRate <= 0 || encoding.bitrateKbps <= 0)
        return ZQRtc::InvalidArgument;
    m_encoding = encoding;
    // Capped at 60 frames a second: a request for 120 becomes 60, which gives a timer interval of
    // 1000 / 60 = 16 ms.
    m_encoding.frameRate = qMin(m_encoding.frameRate, 60);
    // update() starts the capture timer only when capture begins, so a running one has to be
    // restarted here to take the new rate.
    if (m_capturing)
        m_captureTimer.start(1000 / m_encoding.frameRate, true, [this] { captureTick(); });
    applyEncoding();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLowStreamEncoding(const ZQRtc::VideoEncoding& encoding) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (encoding.size.isEmpty() || encoding.frameRate <= 0 || encoding.bitrateKbps <= 0)
        return ZQRtc::InvalidArgument;
    m_lowEncoding = encoding;
    applyEncoding();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::applyEncoding() {
    // Without a transport the values simply stay in the members.
    if (m_transport)
        m_transport->setVideoEncoding(m_encoding, m_lowEncoding, m_dualStream);
}

int ZQRtcLocalEngine::Core::setRemoteDefaultStream(ZQRtc::StreamType stream) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_remoteDefault = stream;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLocalView(const ZQRtcVideoRenderRef& view, RenderMode mode, bool mirror) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The old view gets an empty frame, so it does not keep the last picture. This comes before
    // the assignments because it needs the old view and mode; setting the same view again does not
    // blank it.
    if (!m_localView.isEmpty() && !(m_localView == view))
        render(m_localView, {}, m_localMode);
    m_localView = view;
    m_localMode = mode;
    m_mirror = mirror;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setPreview(bool on) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_previewing = on;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setRemoteView(quint64 uid, const ZQRtcVideoRenderRef& view, RenderMode mode) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // 0 cannot name a remote user: statsTick() reports the network quality of the engine's own
    // user under it.
    if (uid == 0)
        return ZQRtc::InvalidArgument;
    // Creates the entry if there is none, so a view can be set before its user arrives. Until then
    // present is false, and applyReceive() and statsTick() pass over it.
    Remote& remote = m_remotes[uid];
    if (!remote.view.isEmpty() && !(remote.view == view))
        render(remote.view, {}, remote.mode);
    remote.view = view;
    remote.mode = mode;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setRemoteStream(quint64 uid, ZQRtc::StreamType stream) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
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
    // Left empty, it tells the transport that no video of this user is wanted. Otherwise the
    // user's own choice comes before the default: with no choice made and m_remoteDefault High,
    // High is asked for.
    std::optional<ZQRtc::StreamType> video;
    if (!found->videoMutedByMe)
        video = found->stream.value_or(m_remoteDefault);
    m_transport->receive(uid, !found->audioMutedByMe, video);
}
