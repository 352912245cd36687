/*
 * Compresses outgoing messages with zlib, flushing at each step so that the output so far can be
 * decoded while the stream's history stays usable for the next message.
 */
#include "ZQCloudWebSocketDeflater.h"

ZQCloudWebSocketDeflater::ZQCloudWebSocketDeflater(qint64 windowBits, quint64 memoryLevel)
    : ZQCloudWebSocketZStream("Failed to initialize deflate stream")
    , m_windowBits(windowBits)
    , m_memoryLevel(memoryLevel) {}

ZQCloudWebSocketDeflater::~ZQCloudWebSocketDeflater() {
    // Done here because virtual calls from the base destructor would no longer reach this class's
    // endStream.
    reset();
}

int ZQCloudWebSocketDeflater::initStream(z_stream* stream) {
    return deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, int(m_windowBits), int(m_memoryLevel),
                        Z_FIXED);
}

void ZQCloudWebSocketDeflater::endStream(z_stream* stream) {
    deflateEnd(stream);
}

bool ZQCloudWebSocketDeflater::step(z_stream* stream, std::optional<ZQCloudWebSocketError>*) {
    deflate(stream, Z_SYNC_FLUSH);
    return true;
}

bool ZQCloudWebSocketDeflater::end(std::optional<ZQCloudWebSocketError>*) {
    // The receiver of a per-message deflate message appends these four bytes again before
    // inflating.
    if (m_buffer)
        m_buffer->chop(4);
    m_buffer = nullptr;
    return true;
}
