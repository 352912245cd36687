#pragma once

#include "speech/audio/ZQAudioCaptureError.h"
#include "speech/audio/ZQAudioFormatDescription.h"

#include <QList>
#include <functional>
#include <optional>

// The system's audio input as the recorder uses it: it records in the
// format and hands over what it records in buffers of at most the size asked
// for (the microphone as soon as the system delivers it) on a thread of its
// own, and meters the level of what it read. The microphone is
// ZQQtAudioCaptureDevice of the media module; tests play a file.
class ZQAudioCaptureDevice {
public:
    struct Level {
        float averagePower = -160; // dB below full scale
        float peakPower = -160;
    };
    struct Callbacks {
        // A recorded buffer, of whole frames.
        std::function<void(const char* bytes, qsizetype count)> buffer;
        // The input started or stopped running.
        std::function<void(bool running)> running;
        // The input failed while running.
        std::function<void(const ZQAudioCaptureError& error)> error;
    };

    virtual ~ZQAudioCaptureDevice() = default;

    // Sets the input up for buffers of `bufferSize` bytes, `bufferCount` of them
    // in flight; the callbacks come on the device's thread.
    virtual std::optional<ZQAudioCaptureError> open(const ZQAudioFormatDescription& format,
                                                    quint32 bufferSize, quint64 bufferCount,
                                                    Callbacks callbacks) = 0;
    virtual std::optional<ZQAudioCaptureError> start() = 0;
    // Stops at once; what was read of an unfinished buffer is handed over
    // before it returns.
    virtual std::optional<ZQAudioCaptureError> stop() = 0;
    virtual bool isRunning() const = 0;

    virtual bool isMeteringEnabled() const = 0;
    virtual void setMeteringEnabled(bool enabled) = 0;
    // The level of the last audio read, one entry per channel.
    virtual QList<Level> levels() const = 0;
};
