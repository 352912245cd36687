#pragma once

#include "speech/audio/ZQAudioCaptureError.h"

#include <QString>
#include <functional>
#include <optional>

// One source of the capture's audio: the microphone (ZQCRecorder) or audio
// that the caller hands in (ZQCAudioRecipient). Buffers and errors come on
// the output's own thread.
class ZQCAudioOutput {
public:
    using BufferHandler = std::function<void(const char* bytes, quint32 count)>;
    using ErrorHandler = std::function<void(const ZQAudioCaptureError& error)>;

    virtual ~ZQCAudioOutput() = default;

    virtual bool prepare() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    virtual BufferHandler bufferHandler() const = 0;
    virtual void setBufferHandler(BufferHandler handler) = 0;
    virtual ErrorHandler errorHandler() const = 0;
    virtual void setErrorHandler(ErrorHandler handler) = 0;

    // The current level, 0 to 1.
    virtual float soundIntensity() const = 0;
    virtual void setSoundIntensity(float intensity) = 0;
    // Bytes per buffer once prepared.
    virtual quint32 bufferSize() const = 0;
    virtual std::optional<ZQAudioCaptureError> error() const = 0;
    virtual bool isRunning() const = 0;
    // The WAV file to write; empty for none.
    virtual QString writeFilePath() const = 0;
    virtual void setWriteFilePath(const QString& path) = 0;
};
