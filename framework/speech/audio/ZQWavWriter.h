#pragma once

#include "ZQAudioFormatDescription.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>

// Writes a WAV file of linear PCM as it is recorded: the 44-byte header goes
// first with no data, the data is appended, and the header's two sizes are
// written when the recording stops and when the writer goes away, so a file
// left behind by a recording that ends early still reads. Safe to use from
// the capture thread and the caller's thread.
class ZQWavWriter {
public:
    // The RIFF sizes are 32-bit: no more data than this fits under the header.
    static constexpr qint64 MaxDataBytes = 0xFFFFFFFFLL - 36;

    ZQWavWriter() = default;
    ~ZQWavWriter();
    ZQWavWriter(const ZQWavWriter&) = delete;
    ZQWavWriter& operator=(const ZQWavWriter&) = delete;

    // The header for that much PCM (little-endian: "RIFF", size + 36, "WAVE",
    // "fmt " 16, 1 (PCM), channels, rate, bytes per second, bytes per frame,
    // bits, "data", size).
    static QByteArray header(const ZQAudioFormatDescription& format, quint32 pcmByteCount);

    // Replaces any file at the path with a header of no data; false when the
    // file cannot be made.
    bool open(const QString& path, const ZQAudioFormatDescription& format);
    bool isOpen() const;
    // Appends PCM; false when not open, when the file takes less than all of
    // it, or when it would pass the header's limit (then nothing is written).
    bool write(const char* bytes, qsizetype count);
    qint64 dataBytes() const;
    // Writes the sizes of the data so far into the header; the file stays open.
    void writeSizes();
    // Writes the sizes and closes the file.
    void close();

private:
    void writeSizesLocked();

    mutable QMutex m_lock;
    QFile m_file;
    ZQAudioFormatDescription m_format;
    qint64 m_dataBytes = 0;
};
