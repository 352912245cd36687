#include "ZQCloudWebSocketDeflater.h"

#include <cstring>

ZQCloudWebSocketDeflater::ZQCloudWebSocketDeflater(qint64 windowBits, quint64 memoryLevel)
    : m_windowBits(windowBits)
    , m_memoryLevel(memoryLevel) {
    std::memset(m_chunkBuffer, 0, sizeof m_chunkBuffer);
}

ZQCloudWebSocketDeflater::~ZQCloudWebSocketDeflater() {
    reset();
}

bool ZQCloudWebSocketDeflater::ensureReady(std::optional<ZQCloudWebSocketError>* error) {
    if (m_ready)
        return true;
    std::memset(&m_stream, 0, sizeof m_stream);
    if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, int(m_windowBits), int(m_memoryLevel),
                     Z_FIXED) != Z_OK) {
        *error = ZQCloudWebSocketError::errorWithCode(1002, "Failed to initialize deflate stream");
        return false;
    }
    m_ready = true;
    return true;
}

bool ZQCloudWebSocketDeflater::begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error) {
    if (!ensureReady(error))
        return false;
    m_buffer = output;
    return true;
}

bool ZQCloudWebSocketDeflater::appendBytes(const char* bytes, qint64 length,
                                           std::optional<ZQCloudWebSocketError>* error) {
    if (!m_ready || !m_buffer) {
        *error = ZQCloudWebSocketError::errorWithCode(1002, "Failed to initialize deflate stream");
        return false;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    m_stream.avail_in = uInt(length);
    do {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_chunkBuffer);
        m_stream.avail_out = sizeof m_chunkBuffer;
        deflate(&m_stream, Z_SYNC_FLUSH);
        m_buffer->append(m_chunkBuffer, qsizetype(sizeof m_chunkBuffer - m_stream.avail_out));
    } while (m_stream.avail_out == 0);
    return true;
}

bool ZQCloudWebSocketDeflater::end(std::optional<ZQCloudWebSocketError>*) {
    if (m_buffer)
        m_buffer->chop(4);
    m_buffer = nullptr;
    return true;
}

void ZQCloudWebSocketDeflater::reset() {
    if (!m_ready)
        return;
    m_buffer = nullptr;
    deflateEnd(&m_stream);
    std::memset(&m_stream, 0, sizeof m_stream);
    std::memset(m_chunkBuffer, 0, sizeof m_chunkBuffer);
    m_ready = false;
}
