#pragma once

#include <QByteArray>

// A byte queue consumed from the front. It compacts only when more than
// compactionLength consumed bytes also make up more than half of the data, so
// small messages never cause copying.
class ZQCloudWebSocketBuffer {
public:
    bool hasBytesAvailable() const { return m_offset < m_data.size(); }
    qint64 bytesAvailable() const { return hasBytesAvailable() ? m_data.size() - m_offset : 0; }
    void appendData(const QByteArray& data) { m_data.append(data); }
    void appendBytes(const char* bytes, qint64 length) { m_data.append(bytes, length); }
    const char* bytes() const { return m_data.constData() + m_offset; }
    QByteArray data() const { return m_data; }
    qint64 offset() const { return m_offset; }
    void setOffset(qint64 offset) { m_offset = offset; }
    quint64 compactionLength() const { return m_compactionLength; }
    void setCompactionLength(quint64 length) { m_compactionLength = length; }
    void reset() {
        m_offset = 0;
        m_data.clear();
    }
    void compact() {
        if (quint64(m_offset) > m_compactionLength && m_offset > m_data.size() / 2) {
            m_data.remove(0, m_offset);
            m_offset = 0;
        }
    }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
    quint64 m_compactionLength = 4096;
};
