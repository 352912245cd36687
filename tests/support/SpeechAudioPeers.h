#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Audio made and read by tools we did not write: espeak-ng speaks, sox
// resamples and pads, Python's wave module reads WAV files and ffmpeg decodes
// MP3. Each gives none when its tool is missing or fails.
namespace SpeechAudioPeers {

// The words spoken by espeak-ng as 16 kHz 16-bit mono PCM, with the given
// seconds of digital silence before and after.
std::optional<QByteArray> spokenPcm(const QString& words, double silenceBefore, double silenceAfter);

// Python's wave module writes the PCM as a 16 kHz 16-bit mono WAV file.
bool writeWav(const QByteArray& pcm, const QString& path);

// Python's wave module on the file: {"channels", "sampwidth", "framerate",
// "nframes", "pcm" (the frames, base64)}.
std::optional<QJsonObject> readWav(const QString& path);

// The PCM frames of a WAV file as Python's wave module reads them (empty when
// it cannot).
QByteArray pcmOf(const QString& path);

// The spoken sentence the program ships ("I know the place very well"), the
// speech tests' fixture.
QString fixtureSpeech();

// ffmpeg's decoding of the MP3 file: {"sample_rate", "channels"} from ffprobe
// and "samples", the count of 16-bit samples decoded per channel.
std::optional<QJsonObject> decodeMp3(const QString& path);

} // namespace SpeechAudioPeers
