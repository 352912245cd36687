/*
 * Starts and stops the tests of microphone, speaker, camera, connection and echo. A test is little
 * more than a flag, view or clip in the core: starting one sets it and calls update(), which opens
 * the devices and timers it needs.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcAudioClip.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QFile>

int ZQRtcLocalEngine::Core::startRecordingTest(int intervalMs) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Outside a channel this becomes the interval of the indication timer, which update() restarts
    // when the value changes.
    if (intervalMs < 10)
        return ZQRtc::InvalidArgument;
    m_recordingTest = true;
    m_recordingTestMs = intervalMs;
    m_levelHistory.clear();
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopRecordingTest() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_recordingTest = false;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::startPlaybackTest(const QString& file) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // QFile knows resources by a leading colon, so "qrc:/a.wav" loses three characters and becomes
    // ":/a.wav".
    const QString path = file.startsWith(QLatin1String("qrc:")) ? file.mid(3) : file;
    if (path.isEmpty() || !QFile::exists(path))
        return ZQRtc::InvalidArgument;
    // Releases the clip of a running test before its pointer is overwritten.
    stopPlaybackTest();
    m_playbackTest = makeClip(path, -1);
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopPlaybackTest() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The pointer is cleared at once, so audioWanted() no longer counts the clip, while the object
    // itself lives until control is back in the event loop.
    if (m_playbackTest)
        std::exchange(m_playbackTest, nullptr)->deleteLater();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setCaptureTest(const ZQRtcVideoRenderRef& view) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_captureTestView.isEmpty() && !(m_captureTestView == view))
        render(m_captureTestView, {}, m_localMode);
    m_captureTestView = view;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setLastmileTest(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_lastmileTest = enabled;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::startEchoTest() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_joined)
        return ZQRtc::Refused;
    // update() opens the microphone for the Recording stage only; the speaker is kept for
    // Recording and Playing alike.
    m_echo = Echo::Recording;
    m_echoSamples.clear();
    m_echoPlayed = 0;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopEchoTest() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_echo = Echo::Off;
    m_echoSamples.clear();
    return ZQRtc::Ok;
}
