/*
 * Drives a zlib stream whose actual calls come from the derived class. A message goes through
 * begin(), which sets the output buffer, then one or more appendBytes() calls; reset() ends the
 * stream and forgets the buffer, so begin() must come again before more bytes.
 */
#include "ZQCloudWebSocketZStream.h"

#include "ZQCloudWebSocketCodes.h"

#include <cstring>

ZQCloudWebSocketZStream::ZQCloudWebSocketZStream(const char* initFailure)
    : m_initFailure(initFailure) {}

bool ZQCloudWebSocketZStream::ensureReady(std::optional<ZQCloudWebSocketError>* error) {
    if (m_ready)
        return true;
    std::memset(&m_stream, 0, sizeof m_stream);
    // On failure m_ready stays false, so the next begin() tries the initialisation again.
    if (initStream(&m_stream) != Z_OK) {
        *error =
            ZQCloudWebSocketError::errorWithCode(ZQCloudWebSocketCloseCode::ProtocolError, m_initFailure);
        return false;
    }
    m_ready = true;
    return true;
}

bool ZQCloudWebSocketZStream::begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error) {
    if (!ensureReady(error))
        return false;
    m_buffer = output;
    return true;
}

bool ZQCloudWebSocketZStream::appendBytes(const char* bytes, qint64 length,
                                          std::optional<ZQCloudWebSocketError>* error) {
    if (!m_ready || !m_buffer) {
        *error =
            ZQCloudWebSocketError::errorWithCode(ZQCloudWebSocketCloseCode::ProtocolError, m_initFailure);
        return false;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    m_stream.avail_in = uInt(length);
    // A completely filled chunk may mean that more output is waiting, so the loop goes on until
    // one has room left. For 40000 bytes of output the rounds give 16384, 16384 and 7232.
    do {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_chunkBuffer);
        m_stream.avail_out = sizeof m_chunkBuffer;
        if (!step(&m_stream, error))
            return false;
        const qint64 produced = qint64(sizeof m_chunkBuffer - m_stream.avail_out);
        // Asked before the append, so a refused chunk never reaches the buffer; earlier chunks
        // stay there.
        if (!accept(produced, error))
            return false;
        m_buffer->append(m_chunkBuffer, qsizetype(produced));
    } while (m_stream.avail_out == 0);
    return true;
}

void ZQCloudWebSocketZStream::reset() {
    if (!m_ready)
        return;
    m_buffer = nullptr;
    endStream(&m_stream);
    std::memset(&m_stream, 0, sizeof m_stream);
    std::memset(m_chunkBuffer, 0, sizeof m_chunkBuffer);
    m_ready = false;
}
