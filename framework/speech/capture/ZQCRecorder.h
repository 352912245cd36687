#pragma once

#include "ZQAudioCaptureDevice.h"
#include "ZQCAudioOutput.h"
#include "speech/audio/ZQAudioFormatDescription.h"
#include "speech/audio/ZQMeterTable.h"
#include "speech/audio/ZQWavWriter.h"

#include <QMutex>
#include <atomic>
#include <memory>

// Records the microphone: 16 kHz 16-bit mono in buffers of `bufferInterval`
// seconds (16000 bytes for 0.5 s), each written to the WAV file, when there
// is one, and handed to the buffer handler on the input's thread.
class ZQCRecorder : public ZQCAudioOutput {
public:
    explicit ZQCRecorder(std::unique_ptr<ZQAudioCaptureDevice> device);
    ~ZQCRecorder() override;
    ZQCRecorder(const ZQCRecorder&) = delete;
    ZQCRecorder& operator=(const ZQCRecorder&) = delete;

    // False for a buffer interval that is not positive. A device that cannot
    // be opened sets `error` and tells the error handler; `start` then fails.
    bool prepare() override;
    void start() override;
    void stop() override;

    BufferHandler bufferHandler() const override;
    void setBufferHandler(BufferHandler handler) override;
    ErrorHandler errorHandler() const override;
    void setErrorHandler(ErrorHandler handler) override;

    // The meter's value of channel 0's peak power; the stored value is not used.
    float soundIntensity() const override;
    void setSoundIntensity(float intensity) override { m_soundIntensity = intensity; }
    quint32 bufferSize() const override { return m_bufferSize; }
    std::optional<ZQAudioCaptureError> error() const override;
    bool isRunning() const override { return m_running; }
    QString writeFilePath() const override;
    void setWriteFilePath(const QString& path) override;

    double bufferInterval() const { return m_bufferInterval; }
    void setBufferInterval(double seconds) { m_bufferInterval = seconds; }
    quint64 bufferCount() const { return m_bufferCount; }
    void setBufferCount(quint64 count) { m_bufferCount = count; }
    bool isStarted() const { return m_started; }
    bool meteringEnabled() const { return m_meteringEnabled; }
    ZQAudioFormatDescription formatDescription() const { return m_format; }

private:
    void onBuffer(const char* bytes, qsizetype count);
    void fail(const ZQAudioCaptureError& error);

    std::unique_ptr<ZQAudioCaptureDevice> m_device;
    const ZQAudioFormatDescription m_format = ZQAudioFormatDescription::speech();
    ZQWavWriter m_file;
    std::optional<ZQMeterTable> m_meterTable;
    bool m_deviceOpen = false;
    bool m_meteringEnabled = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    // Next packet of the file.
    std::atomic<qint64> m_packetCount{0};
    quint32 m_bufferSize = 0;
    std::atomic<float> m_soundIntensity{0};
    double m_bufferInterval = 0.5;
    quint64 m_bufferCount = 3;

    mutable QMutex m_lock; // the handlers, the error and the path
    BufferHandler m_bufferHandler;
    ErrorHandler m_errorHandler;
    std::optional<ZQAudioCaptureError> m_error;
    QString m_writeFilePath;
};
