/*
 * Implements the checked byte operations that table reading and building rest on. Range operations
 * test the range with contains first, except resetBytesInRange, which clamps it.
 */
#include "ZQFlatMutableData.h"

#include <QStringDecoder>
#include <algorithm>

// Detaching gives this object its own bytes at once, unshared with the caller's array.
ZQFlatMutableData::ZQFlatMutableData(const QByteArray& data)
    : m_data(data) {
    m_data.detach();
}

ZQFlatMutableData ZQFlatMutableData::withCapacity(qsizetype capacity) {
    ZQFlatMutableData data;
    data.m_data.reserve(capacity);
    return data;
}

// Zero filling matters to tables: a zero vtable entry marks an absent field.
ZQFlatMutableData ZQFlatMutableData::withLength(qsizetype length) {
    ZQFlatMutableData data;
    data.m_data = QByteArray(length, '\0');
    return data;
}

QString ZQFlatMutableData::stringWithOffset(qint64 offset, qint64 length) const {
    if (!contains(offset, length))
        return {};
    // Stateless decoding makes a sequence cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(m_data.constData() + offset, length));
    if (decoder.hasError())
        return {};
    // An empty range must stay distinct from a failed read, which is null.
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

// The count is in UTF-8 bytes, not characters: "é" is stored as 2 and two bytes.
void ZQFlatMutableData::appenddingString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    char count[4];
    qToLittleEndian<quint32>(quint32(utf8.size()), count);
    m_data.append(count, 4);
    m_data.append(utf8);
}

void ZQFlatMutableData::appenddingData(const QByteArray& data) {
    if (!data.isEmpty())
        m_data.append(data);
}

QByteArray ZQFlatMutableData::subdataWithRange(qint64 location, qint64 length) const {
    if (!contains(location, length))
        return {};
    return m_data.mid(location, length);
}

// Keeps the given range and drops everything around it.
void ZQFlatMutableData::cutOffWithRange(qint64 location, qint64 length) {
    if (!contains(location, length))
        return;
    m_data = m_data.mid(location, length);
}

void ZQFlatMutableData::replaceBytesInRange(qint64 location, qint64 length, const char* bytes) {
    if (!contains(location, length))
        return;
    std::memcpy(m_data.data() + location, bytes, size_t(length));
}

void ZQFlatMutableData::resetBytes() {
    m_data.fill('\0');
}

void ZQFlatMutableData::resetBytesInRange(qint64 location, qint64 length) {
    const qint64 begin = std::clamp<qint64>(location, 0, this->length());
    const qint64 end = std::clamp<qint64>(location + std::max<qint64>(length, 0), begin, this->length());
    std::fill(m_data.begin() + begin, m_data.begin() + end, '\0');
}
