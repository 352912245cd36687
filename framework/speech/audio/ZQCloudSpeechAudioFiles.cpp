/*
 * Appends raw audio bytes to a file named by path, opening and closing it on each call, and builds
 * a complete WAV image in memory from finished PCM.
 */
#include "ZQCloudSpeechAudioFiles.h"

#include "ZQWavWriter.h"

#include <QFile>

namespace ZQCloudSpeechAudioFiles {

bool writeData(const QByteArray& data, const QString& path) {
    return writeBytes(data.constData(), data.size(), path);
}

bool writeBytes(const char* bytes, qsizetype length, const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The open above has already created the file, so an empty append leaves a file behind and
    // counts as success.
    if (length <= 0)
        return true;
    return file.write(bytes, length) == length;
}

std::optional<QByteArray> pcmFormatWavWithPcmData(const QByteArray& pcm,
                                                  const ZQAudioFormatDescription& format) {
    if (pcm.size() > ZQWavWriter::MaxDataBytes)
        return std::nullopt;
    return ZQWavWriter::header(format, quint32(pcm.size())) + pcm;
}

} // namespace ZQCloudSpeechAudioFiles
