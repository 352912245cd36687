#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The detector's tuning file ("vad.bin"): ten bytes, numbers little-endian.
//
//   offset size content
//   0      4    "ZQVD"
//   4      2    format version, 1
//   6      1    voice likelihood of the frame classifier, 0 (very low) to 3 (high):
//               the higher, the more readily a frame counts as voice
//   7      1    onset: voiced 10 ms frames in a row that begin speech, 1 to 255
//   8      2    silence after speech that ends it, in 20 ms units, when the
//               parameters name none, 1 to 65535
struct ZQVadTuning {
    static constexpr qsizetype Size = 10;
    static constexpr quint16 Version = 1;

    int likelihood = 1;
    int onsetFrames = 3;
    int defaultSpeechLowSeek = 15;

    // None for a missing or unreadable file, or one that breaks the layout.
    static std::optional<ZQVadTuning> load(const QString& path);
    static std::optional<ZQVadTuning> parse(const QByteArray& bytes);
    QByteArray serialize() const;
};
