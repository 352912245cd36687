/*
 * Grows a WAV file behind a header whose sizes start out for no data and are patched in place
 * later. open() writes that header, write() appends PCM and counts what got in, and writeSizes()
 * or close() puts the count into the header. One mutex guards file, format and count;
 * writeSizesLocked() expects it to be held already, as QMutex is not recursive by default.
 */
#include "ZQWavWriter.h"

#include <QMutexLocker>
#include <QtEndian>

namespace {
constexpr qint64 HeaderSize = 44;
}

ZQWavWriter::~ZQWavWriter() {
    close();
}

QByteArray ZQWavWriter::header(const ZQAudioFormatDescription& format, quint32 pcmByteCount) {
    QByteArray bytes(HeaderSize, '\0');
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    const auto putText = [&](int offset, const char* text) { memcpy(data + offset, text, 4); };
    putText(0, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, 44 - 8 = 36: 32000 data bytes give 32036.
    qToLittleEndian<quint32>(quint32(quint64(pcmByteCount) + 36), data + 4);
    putText(8, "WAVE");
    putText(12, "fmt ");
    qToLittleEndian<quint32>(16, data + 16);
    qToLittleEndian<quint16>(1, data + 20);
    // This field and those at 32 and 34 are 16 bits wide; just the low byte is set, and the zero
    // fill supplies the high one.
    data[22] = uchar(format.channelsPerFrame & 0xff);
    qToLittleEndian<quint32>(quint32(format.sampleRate), data + 24);
    const double byteRate = format.channelsPerFrame * format.bitsPerChannel * format.sampleRate / 8;
    qToLittleEndian<quint32>(quint32(byteRate), data + 28);
    data[32] = uchar(format.bytesPerFrame & 0xff);
    data[34] = uchar(format.bitsPerChannel & 0xff);
    putText(36, "data");
    qToLittleEndian<quint32>(pcmByteCount, data + 40);
    return bytes;
}

bool ZQWavWriter::open(const QString& path, const ZQAudioFormatDescription& format) {
    QMutexLocker locker(&m_lock);
    // A recording still open is completed first, while m_format and m_dataBytes still describe it.
    if (m_file.isOpen()) {
        writeSizesLocked();
        m_file.close();
    }
    m_format = format;
    m_dataBytes = 0;
    m_file.setFileName(path);
    if (path.isEmpty() || !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    if (m_file.write(header(format, 0)) != HeaderSize) {
        m_file.close();
        return false;
    }
    return true;
}

bool ZQWavWriter::isOpen() const {
    QMutexLocker locker(&m_lock);
    return m_file.isOpen();
}

bool ZQWavWriter::write(const char* bytes, qsizetype count) {
    QMutexLocker locker(&m_lock);
    if (!m_file.isOpen() || count <= 0 || m_dataBytes + count > MaxDataBytes)
        return false;
    // Patching the sizes leaves the position at byte 44, where the next write would overwrite the
    // first samples.
    if (!m_file.seek(HeaderSize + m_dataBytes))
        return false;
    const qint64 written = m_file.write(bytes, count);
    // A partial write counts too, so the header matches what the file really holds.
    if (written > 0)
        m_dataBytes += written;
    return written == count;
}

qint64 ZQWavWriter::dataBytes() const {
    QMutexLocker locker(&m_lock);
    return m_dataBytes;
}

void ZQWavWriter::writeSizes() {
    QMutexLocker locker(&m_lock);
    writeSizesLocked();
}

void ZQWavWriter::writeSizesLocked() {
    if (!m_file.isOpen())
        return;
    const QByteArray sizes = header(m_format, quint32(m_dataBytes));
    if (m_file.seek(4))
        m_file.write(sizes.constData() + 4, 4);
    if (m_file.seek(40))
        m_file.write(sizes.constData() + 40, 4);
    m_file.flush();
}

void ZQWavWriter::close() {
    QMutexLocker locker(&m_lock);
    writeSizesLocked();
    m_file.close();
}
