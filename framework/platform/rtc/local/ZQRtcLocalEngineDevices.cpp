/*
 * Chooses the camera, microphone and speaker and opens them on the system's media. The choice is
 * kept by kind in m_devices and read back through currentDevice() on opening, so it must be stored
 * first. The microphone is opened with a pointer to the speaker, which sets the order: speaker
 * open before microphone, microphone closed before speaker. Failures to open are logged and
 * reported once the current call has returned.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcLocalDevices.h"
#include "platform/threading/ZQThreadCheck.h"

int ZQRtcLocalEngine::Core::setDevice(ZQRtc::DeviceKind kind, const QString& id) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (id.isEmpty() || !ZQRtcLocalDevices::contains(kind, id))
        return ZQRtc::InvalidArgument;
    // The device is already the one in use, perhaps only as the default. Storing it makes it an
    // explicit choice that a later change of default does not move, and nothing needs to be
    // reopened.
    if (currentDevice(kind) == id) {
        m_devices.insert(int(kind), id);
        return ZQRtc::Ok;
    }
    m_devices.insert(int(kind), id);
    log(QStringLiteral("device %1 selected").arg(id));
    switch (kind) {
    case ZQRtc::DeviceKind::Camera:
        // Only a device in use is reopened, here and in the cases below; otherwise the choice
        // waits until update() opens one.
        if (m_capturing)
            openCamera();
        break;
    case ZQRtc::DeviceKind::Microphone:
        if (m_microphone)
            openMicrophone();
        break;
    case ZQRtc::DeviceKind::Speaker:
        if (m_speaker) {
            // The microphone was given the speaker that openSpeaker() is about to delete, so it
            // goes first. update() then opens it again, with the new speaker, if recording is
            // still needed.
            closeMicrophone();
            openSpeaker();
            update();
        }
        break;
    }
    return ZQRtc::Ok;
}

QString ZQRtcLocalEngine::Core::currentDevice(ZQRtc::DeviceKind kind) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    const QString chosen = m_devices.value(int(kind));
    return chosen.isEmpty() ? ZQRtcLocalDevices::defaultId(kind) : chosen;
}

void ZQRtcLocalEngine::Core::openCamera() {
    delete std::exchange(m_camera, nullptr);
    m_cameraReady = false;
    const QString id = currentDevice(ZQRtc::DeviceKind::Camera);
    // m_camera stays null for the test pattern, and captureTick() then draws the frames itself.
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
    // A microphone that was made but did not open stays in m_microphone, so update() does not try
    // it again on each run. A null one is tried again.
    if (!m_microphone || !m_microphone->isOpen()) {
        log(QStringLiteral("microphone %1 could not be started").arg(id));
        reportLater([](Observer& o) { o.onError(ZQRtc::RecordingStartFailed); });
    }
}

void ZQRtcLocalEngine::Core::closeMicrophone() {
    delete std::exchange(m_microphone, nullptr);
}

int ZQRtcLocalEngine::Core::setEchoCancellation(bool enabled) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_processing.echoCancellation == enabled)
        return ZQRtc::Ok;
    m_processing.echoCancellation = enabled;
    log(QStringLiteral("echo cancellation %1").arg(enabled ? "on" : "off"));
    // The processing settings are handed over when the microphone opens, so a change means opening
    // it anew.
    if (m_microphone)
        openMicrophone();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::openSpeaker() {
    // Whoever calls this while a speaker exists must have closed the microphone, which was given a
    // pointer to it.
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
