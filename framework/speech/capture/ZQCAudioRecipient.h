#pragma once

#include "ZQCAudioInput.h"
#include "ZQCAudioOutput.h"
#include "platform/threading/ZQWorkerThread.h"
#include "speech/audio/ZQAudioFormatDescription.h"

#include <QMutex>
#include <atomic>
#include <memory>

// Takes the audio that the caller hands in, on the caller's thread. With a
// write path the audio gathers in the temporary "zqcloudspeech.pcm" and
// becomes the WAV file at the path when the recording stops; the file work
// runs in order on an I/O thread of its own.
class ZQCAudioRecipient : public ZQCAudioOutput, public ZQCAudioInput {
public:
    ZQCAudioRecipient();
    ~ZQCAudioRecipient() override;

    // 16000-byte buffers; clears an old temporary file when there is a write path.
    bool prepare() override;
    void start() override;
    // Once per recording: with a write path the gathered audio becomes the WAV file.
    void stop() override;

    // Hands a copy to the buffer handler and, with a write path, to the
    // temporary file. Dropped while not running, and for no bytes or an odd
    // byte count (not whole samples).
    void newDataReady(const QByteArray& bytes) override;

    BufferHandler bufferHandler() const override;
    void setBufferHandler(BufferHandler handler) override;
    ErrorHandler errorHandler() const override;
    void setErrorHandler(ErrorHandler handler) override;

    float soundIntensity() const override { return m_soundIntensity; }
    void setSoundIntensity(float intensity) override { m_soundIntensity = intensity; }
    quint32 bufferSize() const override { return m_bufferSize; }
    std::optional<ZQAudioCaptureError> error() const override { return std::nullopt; }
    bool isRunning() const override { return m_running; }
    QString writeFilePath() const override;
    void setWriteFilePath(const QString& path) override;

    ZQAudioFormatDescription formatDescription() const { return m_format; }
    // Where the handed-in audio gathers; empty when the private folder cannot be had.
    static QString temporaryPcmPath();

private:
    const ZQAudioFormatDescription m_format = ZQAudioFormatDescription::speech();
    std::unique_ptr<ZQWorkerThread> m_ioQueue;
    QString m_temporaryPath; // set by prepare
    std::atomic<bool> m_running{false};
    std::atomic<quint32> m_bufferSize{0};
    std::atomic<float> m_soundIntensity{0};

    mutable QMutex m_lock;
    BufferHandler m_bufferHandler;
    ErrorHandler m_errorHandler;
    QString m_writeFilePath;
};
