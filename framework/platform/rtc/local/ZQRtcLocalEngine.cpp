/*
 * Puts a thread-crossing front before the engine's core, which lives on a worker thread of its
 * own. A method packs its arguments into a lambda, hands it to that thread and waits for the
 * core's answer, so calls from different threads reach the core one after another. setObserver()
 * is the exception: it goes to the core directly. The constructor makes the core on the thread,
 * and the destructor shuts it down there before the thread ends.
 */
#include "ZQRtcLocalEngine.h"

#include "ZQRtcLocalDevices.h"
#include "ZQRtcLocalEngineCore.h"
#include "platform/threading/ZQWorkerThread.h"

// The lambda captures hub by reference and moves from it, which works only because call() returns
// after the lambda has run.
ZQRtcLocalEngine::ZQRtcLocalEngine(std::shared_ptr<ZQRtcLocalHub> hub, Options options, ZQTimerSource& timers)
    : m_thread(std::make_unique<ZQWorkerThread>(QStringLiteral("rtc-engine"))) {
    // Made on the engine's thread, so that its timers and devices belong there.
    m_core =
        m_thread->call<Core*>([&hub, options, &timers] { return new Core(std::move(hub), options, timers); });
    // Hands the core over to the thread; the destructor below only shuts it down and does not
    // delete it.
    m_thread->call([this] { m_thread->adopt(m_core); });
}

// The order matters: the observer goes first, so that it hears nothing of the shutdown; the core
// is then shut down while its thread can still run the call; the thread goes last.
ZQRtcLocalEngine::~ZQRtcLocalEngine() {
    setObserver(nullptr);
    m_thread->call([this] { m_core->shutdown(); });
    m_thread.reset();
}

QString ZQRtcLocalEngine::version() {
    // A fixed text, which needs neither the core nor the thread.
    return QStringLiteral("tandeo-local-1.0.0");
}

// Runs on the caller's thread, so the core has to guard its observer itself.
void ZQRtcLocalEngine::setObserver(Observer* observer) {
    // Taken outside the engine's thread too: a report in progress holds it.
    m_core->setObserver(observer);
}

// The arguments are captured by value and the core's result is returned unchanged. The methods
// below follow the same pattern and add comments only where they differ.
int ZQRtcLocalEngine::enableVideo(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->enableVideo(enabled); });
}

int ZQRtcLocalEngine::enableAudio(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->enableAudio(enabled); });
}

int ZQRtcLocalEngine::enableLocalVideo(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->enableLocalVideo(enabled); });
}

int ZQRtcLocalEngine::enableDualStream(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->enableDualStream(enabled); });
}

int ZQRtcLocalEngine::setVideoEncoding(const ZQRtc::VideoEncoding& encoding) {
    return m_thread->call<int>([=, this] { return m_core->setVideoEncoding(encoding); });
}

int ZQRtcLocalEngine::setLowStreamEncoding(const ZQRtc::VideoEncoding& encoding) {
    return m_thread->call<int>([=, this] { return m_core->setLowStreamEncoding(encoding); });
}

int ZQRtcLocalEngine::setRemoteDefaultStream(ZQRtc::StreamType stream) {
    return m_thread->call<int>([=, this] { return m_core->setRemoteDefaultStream(stream); });
}

// The lambda copies the view reference, which is weak: the caller still owns the view and may
// destroy it later.
int ZQRtcLocalEngine::setLocalView(const ZQRtcVideoRenderRef& view, ZQRtcVideoRenderTarget::RenderMode mode,
                                   bool mirror) {
    return m_thread->call<int>([=, this] { return m_core->setLocalView(view, mode, mirror); });
}

// Starting and stopping the preview are one switch in the core, set to true here and to false in
// stopPreview().
int ZQRtcLocalEngine::startPreview() {
    return m_thread->call<int>([this] { return m_core->setPreview(true); });
}

int ZQRtcLocalEngine::stopPreview() {
    return m_thread->call<int>([this] { return m_core->setPreview(false); });
}

int ZQRtcLocalEngine::setRemoteView(quint64 uid, const ZQRtcVideoRenderRef& view,
                                    ZQRtcVideoRenderTarget::RenderMode mode) {
    return m_thread->call<int>([=, this] { return m_core->setRemoteView(uid, view, mode); });
}

int ZQRtcLocalEngine::setRemoteStream(quint64 uid, ZQRtc::StreamType stream) {
    return m_thread->call<int>([=, this] { return m_core->setRemoteStream(uid, stream); });
}

// Ok is no proof of being in the channel: ZQRtcHubTransport, for one, returns Ok and reports a
// refused join to its member. isJoined() asks for the actual state.
int ZQRtcLocalEngine::join(const QString& channel, quint64 uid, const ZQRtc::ChannelAccess& access) {
    return m_thread->call<int>([=, this] { return m_core->join(channel, uid, access); });
}

int ZQRtcLocalEngine::leave() {
    return m_thread->call<int>([this] { return m_core->leave(); });
}

// Tells the state at the moment of the call. channel() and uid() are separate trips to the thread,
// so a leave() from another thread may fall between them.
bool ZQRtcLocalEngine::isJoined() const {
    return m_thread->call<bool>([this] { return m_core->isJoined(); });
}

QString ZQRtcLocalEngine::channel() const {
    return m_thread->call<QString>([this] { return m_core->channel(); });
}

quint64 ZQRtcLocalEngine::uid() const {
    return m_thread->call<quint64>([this] { return m_core->uid(); });
}

int ZQRtcLocalEngine::muteLocalAudio(bool muted) {
    return m_thread->call<int>([=, this] { return m_core->muteLocalAudio(muted); });
}

int ZQRtcLocalEngine::muteLocalVideo(bool muted) {
    return m_thread->call<int>([=, this] { return m_core->muteLocalVideo(muted); });
}

// Shares muteRemote() with the video call below; the second argument selects the medium, true for
// audio and false for video.
int ZQRtcLocalEngine::muteRemoteAudio(quint64 uid, bool muted) {
    return m_thread->call<int>([=, this] { return m_core->muteRemote(uid, true, muted); });
}

int ZQRtcLocalEngine::muteRemoteVideo(quint64 uid, bool muted) {
    return m_thread->call<int>([=, this] { return m_core->muteRemote(uid, false, muted); });
}

int ZQRtcLocalEngine::enableVolumeIndication(int intervalMs, int smooth) {
    return m_thread->call<int>([=, this] { return m_core->enableVolumeIndication(intervalMs, smooth); });
}

// No range is applied here or in the playback and mixing volume calls; the number reaches the core
// as given.
int ZQRtcLocalEngine::setRecordingVolume(int volume) {
    return m_thread->call<int>([=, this] { return m_core->setRecordingVolume(volume); });
}

int ZQRtcLocalEngine::setPlaybackVolume(int volume) {
    return m_thread->call<int>([=, this] { return m_core->setPlaybackVolume(volume); });
}

int ZQRtcLocalEngine::setEchoCancellation(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->setEchoCancellation(enabled); });
}

// Asks the device list directly and not the core, but still on the engine's thread, where the
// device objects live.
QList<ZQRtc::Device> ZQRtcLocalEngine::devices(ZQRtc::DeviceKind kind) const {
    return m_thread->call<QList<ZQRtc::Device>>([kind] { return ZQRtcLocalDevices::list(kind); });
}

int ZQRtcLocalEngine::setDevice(ZQRtc::DeviceKind kind, const QString& id) {
    return m_thread->call<int>([=, this] { return m_core->setDevice(kind, id); });
}

QString ZQRtcLocalEngine::currentDevice(ZQRtc::DeviceKind kind) const {
    return m_thread->call<QString>([=, this] { return m_core->currentDevice(kind); });
}

// Nothing is checked here; the file name is copied into the lambda, and what becomes of a bad one
// is up to the core.
int ZQRtcLocalEngine::startMixing(const QString& file, bool loopback, bool replace, int cycles) {
    return m_thread->call<int>([=, this] { return m_core->startMixing(file, loopback, replace, cycles); });
}

int ZQRtcLocalEngine::setMixingPosition(int positionMs) {
    return m_thread->call<int>([=, this] { return m_core->setMixingPosition(positionMs); });
}

// Read on the engine's thread, so the position cannot be caught half way through another call to
// the core.
int ZQRtcLocalEngine::mixingPosition() const {
    return m_thread->call<int>([this] { return m_core->mixingPosition(); });
}

int ZQRtcLocalEngine::mixingDuration() const {
    return m_thread->call<int>([this] { return m_core->mixingDuration(); });
}

// Pausing and resuming go through one core method with opposite flags, so the two cannot drift
// apart.
int ZQRtcLocalEngine::pauseMixing() {
    return m_thread->call<int>([this] { return m_core->setMixingPaused(true); });
}

int ZQRtcLocalEngine::resumeMixing() {
    return m_thread->call<int>([this] { return m_core->setMixingPaused(false); });
}

int ZQRtcLocalEngine::setMixingVolume(int volume) {
    return m_thread->call<int>([=, this] { return m_core->setMixingVolume(volume); });
}

int ZQRtcLocalEngine::stopMixing() {
    return m_thread->call<int>([this] { return m_core->stopMixing(); });
}

// The caller chooses soundId, and stopEffect() takes the same number to name this effect again.
int ZQRtcLocalEngine::playEffect(int soundId, const QString& file, int loops, double gain, bool publish) {
    return m_thread->call<int>([=, this] { return m_core->playEffect(soundId, file, loops, gain, publish); });
}

int ZQRtcLocalEngine::stopEffect(int soundId) {
    return m_thread->call<int>([=, this] { return m_core->stopEffect(soundId); });
}

int ZQRtcLocalEngine::stopAllEffects() {
    return m_thread->call<int>([this] { return m_core->stopAllEffects(); });
}

int ZQRtcLocalEngine::startRecordingTest(int intervalMs) {
    return m_thread->call<int>([=, this] { return m_core->startRecordingTest(intervalMs); });
}

int ZQRtcLocalEngine::stopRecordingTest() {
    return m_thread->call<int>([this] { return m_core->stopRecordingTest(); });
}

int ZQRtcLocalEngine::startPlaybackTest(const QString& file) {
    return m_thread->call<int>([=, this] { return m_core->startPlaybackTest(file); });
}

int ZQRtcLocalEngine::stopPlaybackTest() {
    return m_thread->call<int>([this] { return m_core->stopPlaybackTest(); });
}

int ZQRtcLocalEngine::startCaptureTest(const ZQRtcVideoRenderRef& view) {
    // An empty view is refused before it reaches the core, because setCaptureTest() with an empty
    // reference is how stopCaptureTest() ends the test; without this check a start with no view
    // would act as a stop.
    if (view.isEmpty())
        return ZQRtc::InvalidArgument;
    return m_thread->call<int>([=, this] { return m_core->setCaptureTest(view); });
}

int ZQRtcLocalEngine::stopCaptureTest() {
    // The empty braces make the empty view reference that ends the test.
    return m_thread->call<int>([this] { return m_core->setCaptureTest({}); });
}

int ZQRtcLocalEngine::setLastmileTest(bool enabled) {
    return m_thread->call<int>([=, this] { return m_core->setLastmileTest(enabled); });
}

// The echo test has separate core methods for start and stop, where the last-mile test passes a
// flag.
int ZQRtcLocalEngine::startEchoTest() {
    return m_thread->call<int>([this] { return m_core->startEchoTest(); });
}

int ZQRtcLocalEngine::stopEchoTest() {
    return m_thread->call<int>([this] { return m_core->stopEchoTest(); });
}

// The new path takes its turn among the other calls on the engine's thread, so it does not change
// in the middle of one.
int ZQRtcLocalEngine::setLogFile(const QString& path) {
    return m_thread->call<int>([=, this] { return m_core->setLogFile(path); });
}
