#pragma once

#include "ZQCAudioInput.h"
#include "ZQCAudioOutput.h"
#include "platform/threading/ZQWorkerThread.h"
#include "speech/audio/ZQAudioFormatDescription.h"

#include <QMutex>
#include <atomic>
#include <memory>

// Takes the audio that the caller hands in, on the caller's thread. With a
// write path the audio gathers in a temporary "zqcloudspeech.*.pcm" of this
// recording's own and becomes the WAV file at the path when the recording
// stops; the file work runs in order on an I/O thread of its own. Two
// recordings at once (an evaluation and a detection, or one whose file is
// still being written when the next starts) never share a temporary file.
class ZQCAudioRecipient : public ZQCAudioOutput, public ZQCAudioInput {
public:
    ZQCAudioRecipient();
    ~ZQCAudioRecipient() override;

    // 16000-byte buffers; with a write path, a new temporary file.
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
    // Where this recording's handed-in audio gathers; empty before prepare, and
    // when the private folder cannot be had.
    QString temporaryPcmPath() const { return m_temporaryPath; }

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
