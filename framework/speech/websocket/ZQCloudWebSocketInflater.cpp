/*
 * Supplies the zlib inflate calls behind the stream base class and bounds the output of a message.
 */
#include "ZQCloudWebSocketInflater.h"

#include "ZQCloudWebSocketCodes.h"

ZQCloudWebSocketInflater::ZQCloudWebSocketInflater(qint64)
    : ZQCloudWebSocketZStream("Failed to initialize inflate stream") {}

ZQCloudWebSocketInflater::~ZQCloudWebSocketInflater() {
    // Done here because endStream no longer dispatches to this class once the base destructor
    // runs.
    reset();
}

int ZQCloudWebSocketInflater::initStream(z_stream* stream) {
    // A 15-bit window inflates whatever window the peer agreed to.
    return inflateInit2(stream, -MAX_WBITS);
}

void ZQCloudWebSocketInflater::endStream(z_stream* stream) {
    inflateEnd(stream);
}

bool ZQCloudWebSocketInflater::step(z_stream* stream, std::optional<ZQCloudWebSocketError>* error) {
    const int result = inflate(stream, Z_SYNC_FLUSH);
    // Z_BUF_ERROR is not fatal, it only means that no progress was possible without more input or
    // room.
    if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) {
        *error = ZQCloudWebSocketError::errorWithCode(ZQCloudWebSocketCloseCode::ProtocolError,
                                                      "Failed to inflate bytes");
        return false;
    }
    return true;
}

bool ZQCloudWebSocketInflater::accept(qint64 produced, std::optional<ZQCloudWebSocketError>* error) {
    // A negative limit means none; output exactly at the limit still passes.
    if (m_maxOutputLength >= 0 && m_buffer->size() + produced > m_maxOutputLength) {
        *error = ZQCloudWebSocketError::errorWithCode(ZQCloudWebSocketCloseCode::MessageTooBig);
        return false;
    }
    return true;
}

bool ZQCloudWebSocketInflater::end(std::optional<ZQCloudWebSocketError>* error) {
    // The length is passed explicitly since the tail starts with zero bytes.
    static const char tail[] = {0x00, 0x00, char(0xff), char(0xff)};
    const bool ok = appendBytes(tail, 4, error);
    m_buffer = nullptr;
    return ok;
}
