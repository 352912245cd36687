// The device-test page's tests of the Agora session.
#include "ZQAgoraLiveKit.h"

QString ZQAgoraLiveKit::playbackTestFile() {
    return QStringLiteral(":/tandeo/sounds/test.wav");
}

void ZQAgoraLiveKit::startRecordingDevice(const std::optional<ZQDeviceItem>& device) {
    if (device)
        setSelectedDevice(*device);
    // The test starts whatever the selection returned, so after a failed selection it still runs,
    // on the device the engine has at that point.
    if (liveKit())
        liveKit()->startRecordingDeviceTest(800);
}

void ZQAgoraLiveKit::stopRecordingDevice() {
    if (liveKit())
        liveKit()->stopRecordingDeviceTest();
}

void ZQAgoraLiveKit::startPlaybackDevice(const std::optional<ZQDeviceItem>& device) {
    // A playback test still running is ended before the device changes and the sound starts again.
    stopPlaybackDevice();
    if (device)
        setSelectedDevice(*device);
    if (liveKit())
        liveKit()->startPlaybackDeviceTest(playbackTestFile());
}

void ZQAgoraLiveKit::stopPlaybackDevice() {
    if (liveKit())
        liveKit()->stopPlaybackDeviceTest();
}

void ZQAgoraLiveKit::startCaptureDevice(const std::optional<ZQDeviceItem>& device, QObject* view) {
    stopCaptureDevice();
    if (device)
        setSelectedDevice(*device);
    else
        setDefaultDevice();
    // Without a view the call still ends the earlier test and selects a device, but starts no new
    // one.
    if (view && liveKit())
        liveKit()->startCaptureDeviceTest(view);
}

void ZQAgoraLiveKit::stopCaptureDevice() {
    if (liveKit())
        liveKit()->stopCaptureDeviceTest();
}

void ZQAgoraLiveKit::startTestNetwork() {
    stopTestNetwork();
    if (liveKit())
        liveKit()->enableLastmileTest();
}

void ZQAgoraLiveKit::stopTestNetwork() {
    if (liveKit())
        liveKit()->disableLastmileTest();
}

void ZQAgoraLiveKit::startTestAudioCallBack(const AudioTestCompletion& completion) {
    // The echo test's own callback is empty: the completion tells whether the start was accepted,
    // not what was heard. Any result of 0 or more gives status 1, a negative one gives 0.
    const int result = liveKit() ? liveKit()->startEchoTest([] {}) : int(ZQRtc::NotInitialized);
    if (completion)
        completion(result >= 0 ? 1 : 0, 0);
}

void ZQAgoraLiveKit::stopTestAudio() {
    if (liveKit())
        liveKit()->stopEchoTest();
}
