/*
 * Converts the detector's tuning between its ten-byte file form and a struct. Loading reads the
 * file and leaves every check to the parser, which returns a tuning only when length, magic,
 * version and ranges all hold. The writer uses the same offsets, so the two must change together.
 */
#include "ZQVadTuning.h"

#include <QFile>
#include <QtEndian>

namespace {
constexpr char Magic[4] = {'Z', 'Q', 'V', 'D'};
}

std::optional<ZQVadTuning> ZQVadTuning::load(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Anything longer than the layout is not a tuning file of ours.
    return parse(file.read(Size + 1));
}

std::optional<ZQVadTuning> ZQVadTuning::parse(const QByteArray& bytes) {
    // Magic has no terminating zero, so its length is passed explicitly.
    if (bytes.size() != Size || !bytes.startsWith(QByteArray::fromRawData(Magic, sizeof Magic)))
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint16>(data + 4) != Version)
        return std::nullopt;
    ZQVadTuning tuning;
    tuning.likelihood = data[6];
    tuning.onsetFrames = data[7];
    tuning.defaultSpeechLowSeek = qFromLittleEndian<quint16>(data + 8);
    // Only these bounds need testing: the field widths already cap the onset at 255 and the
    // silence at 65535.
    if (tuning.likelihood > 3 || tuning.onsetFrames < 1 || tuning.defaultSpeechLowSeek < 1)
        return std::nullopt;
    return tuning;
}

QByteArray ZQVadTuning::serialize() const {
    QByteArray bytes(Size, '\0');
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    memcpy(data, Magic, sizeof Magic);
    qToLittleEndian<quint16>(Version, data + 4);
    data[6] = uchar(likelihood);
    data[7] = uchar(onsetFrames);
    qToLittleEndian<quint16>(quint16(defaultSpeechLowSeek), data + 8);
    return bytes;
}
