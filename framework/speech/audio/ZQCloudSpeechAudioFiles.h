#pragma once

#include "ZQAudioFormatDescription.h"

#include <QByteArray>
#include <QString>
#include <optional>

// File helpers of the speech client for audio handed in by the caller. They
// are the audio-file operations of the speech utility; the class of that
// name (speech/reporter) is the machine as the speech client sees it.
namespace ZQCloudSpeechAudioFiles {

// Creates the file when it does not exist, then appends the bytes; false
// when the file cannot be opened or takes less than all of them.
bool writeData(const QByteArray& data, const QString& path);
bool writeBytes(const char* bytes, qsizetype length, const QString& path);
// The PCM behind a 44-byte WAV header for the format; none when the PCM is
// too long for the header's 32-bit sizes.
std::optional<QByteArray> pcmFormatWavWithPcmData(const QByteArray& pcm,
                                                  const ZQAudioFormatDescription& format);

} // namespace ZQCloudSpeechAudioFiles
