#include "ZQCloudWebSocketInflater.h"

#include <cstring>

ZQCloudWebSocketInflater::ZQCloudWebSocketInflater(qint64 windowBits)
    : m_windowBits(windowBits) {
    std::memset(m_chunkBuffer, 0, sizeof m_chunkBuffer);
}

ZQCloudWebSocketInflater::~ZQCloudWebSocketInflater() {
    reset();
}

bool ZQCloudWebSocketInflater::ensureReady(std::optional<ZQCloudWebSocketError>* error) {
    if (m_ready)
        return true;
    std::memset(&m_stream, 0, sizeof m_stream);
    // A 15-bit window inflates whatever window the peer agreed to.
    if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
        *error = ZQCloudWebSocketError::errorWithCode(1002, "Failed to initialize inflate stream");
        return false;
    }
    m_ready = true;
    return true;
}

bool ZQCloudWebSocketInflater::begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error) {
    if (!ensureReady(error))
        return false;
    m_buffer = output;
    return true;
}

bool ZQCloudWebSocketInflater::appendBytes(const char* bytes, qint64 length,
                                           std::optional<ZQCloudWebSocketError>* error) {
    if (!m_ready || !m_buffer) {
        *error = ZQCloudWebSocketError::errorWithCode(1002, "Failed to initialize inflate stream");
        return false;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    m_stream.avail_in = uInt(length);
    do {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_chunkBuffer);
        m_stream.avail_out = sizeof m_chunkBuffer;
        const int result = inflate(&m_stream, Z_SYNC_FLUSH);
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) {
            *error = ZQCloudWebSocketError::errorWithCode(1002, "Failed to inflate bytes");
            return false;
        }
        const qint64 produced = qint64(sizeof m_chunkBuffer - m_stream.avail_out);
        if (m_maxOutputLength >= 0 && m_buffer->size() + produced > m_maxOutputLength) {
            *error = ZQCloudWebSocketError::errorWithCode(1009);
            return false;
        }
        m_buffer->append(m_chunkBuffer, qsizetype(produced));
    } while (m_stream.avail_out == 0);
    return true;
}

bool ZQCloudWebSocketInflater::end(std::optional<ZQCloudWebSocketError>* error) {
    static const char tail[] = {0x00, 0x00, char(0xff), char(0xff)};
    const bool ok = appendBytes(tail, 4, error);
    m_buffer = nullptr;
    return ok;
}

void ZQCloudWebSocketInflater::reset() {
    if (!m_ready)
        return;
    m_buffer = nullptr;
    inflateEnd(&m_stream);
    std::memset(&m_stream, 0, sizeof m_stream);
    std::memset(m_chunkBuffer, 0, sizeof m_chunkBuffer);
    m_ready = false;
}
