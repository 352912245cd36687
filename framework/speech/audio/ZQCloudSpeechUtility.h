#pragma once

#include "ZQAudioFormatDescription.h"

#include <QByteArray>
#include <QString>
#include <optional>

// File helpers of the speech client for audio handed in by the caller.
class ZQCloudSpeechUtility {
public:
    // Creates the file when it does not exist, then appends the bytes; false
    // when the file cannot be opened or takes less than all of them.
    static bool writeData(const QByteArray& data, const QString& path);
    static bool writeBytes(const char* bytes, qsizetype length, const QString& path);
    // The PCM behind a 44-byte WAV header for the format; none when the PCM is
    // too long for the header's 32-bit sizes.
    static std::optional<QByteArray> pcmFormatWavWithPcmData(const QByteArray& pcm,
                                                             const ZQAudioFormatDescription& format);
};
