/*
 * Supplies a closure that makes an audio input through the media module's factory, or a substitute
 * device when that factory is absent. The substitute reports NoInputDevice through the ordinary
 * error returns, so its user needs no special case for a machine without a microphone.
 */
#include "ZQAudioCaptureDeviceFactory.h"

#include "platform/media/ZQMediaModule.h"

namespace {

// The input of a machine without any: it neither opens nor starts.
class ZQNoAudioCaptureDevice : public ZQAudioCaptureDevice {
public:
    std::optional<ZQAudioCaptureError> open(const ZQAudioFormatDescription&, quint32, quint64,
                                            Callbacks) override {
        return noInput();
    }
    std::optional<ZQAudioCaptureError> start() override { return noInput(); }
    // Stopping an input that never ran is no failure.
    std::optional<ZQAudioCaptureError> stop() override { return std::nullopt; }
    bool isRunning() const override { return false; }
    bool isMeteringEnabled() const override { return m_metering; }
    void setMeteringEnabled(bool enabled) override { m_metering = enabled; }
    // ZQCRecorder::soundIntensity() takes an empty list as -160 dB, so its meter shows 0.
    QList<Level> levels() const override { return {}; }

private:
    static ZQAudioCaptureError noInput() {
        return ZQAudioCaptureError::withCode(ZQAudioCaptureError::NoInputDevice,
                                             QStringLiteral("the system has no audio input"));
    }

    bool m_metering = false;
};

} // namespace

std::function<std::unique_ptr<ZQAudioCaptureDevice>()> ZQAudioCaptureDeviceFactory::systemDefault() {
    // The lookup sits inside the closure, so it happens for each device made and not when
    // systemDefault() is called.
    return []() -> std::unique_ptr<ZQAudioCaptureDevice> {
        if (auto* factory = ZQMediaModule::shared().part<ZQAudioCaptureDeviceFactory>())
            return factory->makeDefaultInput();
        return std::make_unique<ZQNoAudioCaptureDevice>();
    };
}
