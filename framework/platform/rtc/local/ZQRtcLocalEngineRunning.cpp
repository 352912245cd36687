/*
 * Decides which devices and timers must run and carries video through the engine. Calls that
 * change the state end in update(), which compares what is wanted with what is running and starts
 * or stops the difference. The capture timer then drives captureTick(), which takes a frame, shows
 * it and publishes it through the transport, while videoArrived() takes the frames of others to
 * their views. Drawing is handed to the main thread by render().
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcCameraFrame.h"
#include "ZQRtcLocalHub.h"
#include "ZQRtcTestPattern.h"
#include "platform/threading/ZQMainThread.h"

// A capture test needs the camera even with the video module off; preview and channel need both
// video switches on.
bool ZQRtcLocalEngine::Core::captureWanted() const {
    const bool forChannel = m_videoEnabled && m_localVideoEnabled && (m_previewing || m_joined);
    return forChannel || !m_captureTestView.isEmpty();
}

bool ZQRtcLocalEngine::Core::audioWanted() const {
    return (m_audioEnabled && m_joined) || m_recordingTest || m_echo != Echo::Off || m_mixing ||
           !m_effects.isEmpty() || m_playbackTest;
}

// Can be called at any time and repeatedly: a part that is already in its wanted state is left
// alone.
void ZQRtcLocalEngine::Core::update() {
    const bool capture = captureWanted();
    if (capture && !m_capturing) {
        m_capturing = true;
        // Cleared at each start, so onCameraReady() is reported once per start, with the first
        // frame.
        m_cameraReady = false;
        openCamera();
        // At 15 frames a second the interval is 1000 / 15 = 66 ms. The lower bound of 1 keeps a
        // zero rate from dividing by zero.
        m_captureTimer.start(1000 / qMax(1, m_encoding.frameRate), true, [this] { captureTick(); });
    } else if (!capture && m_capturing) {
        m_capturing = false;
        m_captureTimer.stop();
        delete std::exchange(m_camera, nullptr);
        // Empty frames, so the views do not keep the last picture.
        render(m_localView, {}, m_localMode);
        render(m_captureTestView, {}, m_localMode);
        log(QStringLiteral("camera capture stopped"));
        reportLater([](Observer& o) { o.onLocalVideoStopped(); });
    }

    const bool audio = audioWanted();
    // Narrower than audio: a clip or effect needs the speaker but no microphone. Each condition
    // here also makes audioWanted() true, so the microphone is never wanted without the speaker.
    const bool recording = (m_audioEnabled && m_joined) || m_recordingTest || m_echo == Echo::Recording;
    // The speaker before the microphone, whose echo canceller listens to it.
    if (audio && !m_speaker)
        openSpeaker();
    else if (!audio && m_speaker) {
        // Closed first, since it was given the speaker deleted next.
        closeMicrophone();
        delete std::exchange(m_speaker, nullptr);
    }
    if (recording && !m_microphone)
        openMicrophone();
    else if (!recording && m_microphone)
        closeMicrophone();
    if (audio && !m_audioTimer.isActive()) {
        m_audioClock.start();
        m_audioFrames = 0;
        m_audioTimer.start(ZQRtc::AudioFrameMs, true, [this] { audioTick(); });
    } else if (!audio)
        m_audioTimer.stop();

    // In a channel its own interval counts, outside it that of the recording test. A test begun at
    // 200 ms and started again at 500 restarts the timer, because the interval differs.
    const int indicationMs = m_joined ? m_indicationMs : (m_recordingTest ? m_recordingTestMs : 0);
    if (indicationMs > 0 && (!m_indicationTimer.isActive() || m_indicationTimer.interval() != indicationMs))
        m_indicationTimer.start(indicationMs, true, [this] { indicationTick(); });
    else if (indicationMs <= 0)
        m_indicationTimer.stop();

    const bool stats = m_joined || m_lastmileTest;
    if (stats && !m_statsTimer.isActive()) {
        // The time the first tick is due; statsTick() measures its lateness against it.
        m_statsDueAt = ZQRtcLocalHub::nowMs() + statsIntervalMs();
        m_sentBytes = 0;
        m_sentFrames = 0;
        m_statsTimer.start(statsIntervalMs(), true, [this] { statsTick(); });
    } else if (!stats) {
        m_statsTimer.stop();
    }
}

void ZQRtcLocalEngine::Core::render(const ZQRtcVideoRenderRef& view, const ZQRtcVideoFrame& frame,
                                    RenderMode mode) {
    if (view.isEmpty())
        return;
    // The view, frame and mode are copied into the call, and the target is looked up only on the
    // main thread, where it may be gone by then.
    ZQMainThread::post([view, frame, mode] {
        if (ZQRtcVideoRenderTarget* target = view.target())
            target->renderVideoFrame(frame, mode);
    });
}

void ZQRtcLocalEngine::Core::captureTick() {
    // Taken before the frame is fetched or drawn, so the time spent on that does not shift the
    // capture time.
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
    // Mirroring is for the own views only; what is published below is the unmirrored frame.
    const ZQRtcVideoFrame shown = m_mirror ? frame.mirrored() : frame;
    if (m_videoEnabled && (m_previewing || m_joined))
        render(m_localView, shown, m_localMode);
    render(m_captureTestView, shown, m_localMode);

    // m_transport is used below without a check, so m_confirmed must be true only while there is a
    // transport.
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
    // With 30 frames captured and 15 wanted, every is 2 and each second frame is sent. A low rate
    // above the capture rate gives 0, raised to 1: each frame. These bytes count towards the
    // channel total but not towards m_sentBytes, which is for the high stream.
    if (m_dualStream && m_frameIndex % every == 0 && m_transport->wantsVideo(ZQRtc::StreamType::Low)) {
        const QImage small = frame.toImage(m_lowEncoding.size)
                                 .scaled(m_lowEncoding.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_txBytes += quint64(m_transport->publishVideo(small, ZQRtc::StreamType::Low));
    }
}

void ZQRtcLocalEngine::Core::videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet) {
    auto found = m_remotes.find(uid);
    // The packet was queued, so the user may have left or been muted since it was sent on its way.
    if (!m_joined || !m_linkUp || found == m_remotes.end() || !found->present || found->videoMutedByMe)
        return;
    // Counted before decoding, as the bytes were received even if the picture turns out
    // unreadable.
    m_rxBytes += quint64(packet.encodedBytes);
    const ZQRtcVideoFrame frame =
        packet.picture.isNull() ? ZQRtcVideoFrame(QImage::fromData(packet.jpeg, "JPG")) : packet.picture;
    if (frame.isNull())
        return;
    Remote& remote = *found;
    remote.videoBytes += packet.encodedBytes;
    ++remote.videoFrames;
    // A negative time means none was given, and the packet is left out of the delay average.
    if (packet.sentAtMs >= 0) {
        remote.delaySum += ZQRtcLocalHub::nowMs() - packet.sentAtMs;
        ++remote.delayCount;
    }
    // A new entry's size is invalid, so the first frame is reported as a change too.
    if (frame.size() != remote.size) {
        remote.size = frame.size();
        const QSize size = frame.size();
        report([&](Observer& o) { o.onVideoSizeChanged(uid, size, 0); });
    }
    render(remote.view, frame, remote.mode);
}
