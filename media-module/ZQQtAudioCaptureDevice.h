#pragma once

#include "platform/threading/ZQWorkerThread.h"
#include "speech/capture/ZQAudioCaptureDeviceFactory.h"

#include <QAudioDevice>
#include <QMutex>
#include <atomic>
#include <memory>

class ZQQtAudioCaptureWorker;

// The microphone through Qt Multimedia's QAudioSource, run on a thread of its
// own ("ZQCRecorder.input"): what the source reads is metered (peak and RMS
// per channel) and handed over as it comes, in buffers of at most the size
// asked for, at most MaxBufferMs apart.
class ZQQtAudioCaptureDevice : public ZQAudioCaptureDevice {
public:
    // The longest audio the source gathers before it hands it on.
    static constexpr int MaxBufferMs = 50;

    // The system's default input at the time of `open`.
    ZQQtAudioCaptureDevice();
    explicit ZQQtAudioCaptureDevice(const QAudioDevice& device);
    ~ZQQtAudioCaptureDevice() override;

    std::optional<ZQAudioCaptureError> open(const ZQAudioFormatDescription& format, quint32 bufferSize,
                                            quint64 bufferCount, Callbacks callbacks) override;
    std::optional<ZQAudioCaptureError> start() override;
    std::optional<ZQAudioCaptureError> stop() override;
    bool isRunning() const override { return m_running; }

    bool isMeteringEnabled() const override { return m_metering; }
    void setMeteringEnabled(bool enabled) override { m_metering = enabled; }
    QList<Level> levels() const override;

private:
    friend class ZQQtAudioCaptureWorker;
    void meter(const char* bytes, qsizetype count, int channels);

    std::optional<QAudioDevice> m_device;
    ZQWorkerThread m_thread;
    ZQQtAudioCaptureWorker* m_worker = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_metering{false};
    mutable QMutex m_levelLock;
    QList<Level> m_levels;
};

// The media module's part that makes the microphones above.
class ZQQtAudioCaptureDeviceFactory : public ZQAudioCaptureDeviceFactory {
public:
    std::unique_ptr<ZQAudioCaptureDevice> makeDefaultInput() override;
};
