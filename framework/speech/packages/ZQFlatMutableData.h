#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

// A growable byte array with little-endian fixed-width access by position.
// Reads that do not lie wholly inside the bytes give 0 and writes there are
// skipped, so a hostile offset can never reach outside the array. Positions are
// 64-bit so that offset arithmetic on 32-bit values cannot wrap.
class ZQFlatMutableData {
public:
    ZQFlatMutableData() = default;
    explicit ZQFlatMutableData(const QByteArray& data);
    static ZQFlatMutableData withCapacity(qsizetype capacity);
    static ZQFlatMutableData withLength(qsizetype length);

    bool contains(qint64 position, qint64 size) const {
        return position >= 0 && size >= 0 && size <= length() && position <= length() - size;
    }

    template <typename T> T get(qint64 position) const {
        if (!contains(position, qint64(sizeof(T))))
            return T{};
        return qFromLittleEndian<T>(m_data.constData() + position);
    }
    template <typename T> void set(T value, qint64 position) {
        if (!contains(position, qint64(sizeof(T))))
            return;
        qToLittleEndian<T>(value, m_data.data() + position);
    }

    bool getBool(qint64 p) const { return get<quint8>(p) != 0; }
    qint8 getInt8(qint64 p) const { return get<qint8>(p); }
    quint8 getUint8(qint64 p) const { return get<quint8>(p); }
    qint16 getInt16(qint64 p) const { return get<qint16>(p); }
    quint16 getUint16(qint64 p) const { return get<quint16>(p); }
    qint32 getInt32(qint64 p) const { return get<qint32>(p); }
    quint32 getUint32(qint64 p) const { return get<quint32>(p); }
    qint64 getInt64(qint64 p) const { return get<qint64>(p); }
    quint64 getUint64(qint64 p) const { return get<quint64>(p); }
    float getFloat(qint64 p) const { return get<float>(p); }
    double getDouble(qint64 p) const { return get<double>(p); }

    void setBool(bool v, qint64 p) { set<quint8>(v ? 1 : 0, p); }
    void setInt8(qint8 v, qint64 p) { set(v, p); }
    void setUint8(quint8 v, qint64 p) { set(v, p); }
    void setInt16(qint16 v, qint64 p) { set(v, p); }
    void setUint16(quint16 v, qint64 p) { set(v, p); }
    void setInt32(qint32 v, qint64 p) { set(v, p); }
    void setUint32(quint32 v, qint64 p) { set(v, p); }
    void setInt64(qint64 v, qint64 p) { set(v, p); }
    void setUint64(quint64 v, qint64 p) { set(v, p); }
    void setFloat(float v, qint64 p) { set(v, p); }
    void setDouble(double v, qint64 p) { set(v, p); }

    // The UTF-8 text of a byte range; a null string when the range leaves the
    // bytes or is not UTF-8.
    QString stringWithOffset(qint64 offset, qint64 length) const;

    // Appends the UTF-8 byte count (unsigned 32-bit) and the bytes, unterminated.
    void appenddingString(const QString& text);
    void appenddingData(const QByteArray& data);
    void appendData(const QByteArray& data) { m_data.append(data); }
    void appendBytes(const char* bytes, qsizetype length) { m_data.append(bytes, length); }

    QByteArray subdataWithRange(qint64 location, qint64 length) const;
    qint64 length() const { return m_data.size(); }
    const char* bytes() const { return m_data.constData(); }
    const QByteArray& data() const { return m_data; }

    void cutOffWithRange(qint64 location, qint64 length);
    void replaceBytesInRange(qint64 location, qint64 length, const char* bytes);
    void resetBytes();
    void resetBytesInRange(qint64 location, qint64 length);

private:
    QByteArray m_data;
};
