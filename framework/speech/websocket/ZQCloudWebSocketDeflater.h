#pragma once

#include "ZQCloudWebSocketZStream.h"

// Raw deflate of outgoing messages (per-message deflate). One zlib stream is
// kept across messages unless the owner resets it per message.
class ZQCloudWebSocketDeflater : public ZQCloudWebSocketZStream {
public:
    ZQCloudWebSocketDeflater(qint64 windowBits, quint64 memoryLevel);
    ~ZQCloudWebSocketDeflater() override;

    // Drops the sync-flush tail 00 00 ff ff.
    bool end(std::optional<ZQCloudWebSocketError>* error);

    qint64 windowBits() const { return m_windowBits; }

private:
    int initStream(z_stream* stream) override;
    void endStream(z_stream* stream) override;
    bool step(z_stream* stream, std::optional<ZQCloudWebSocketError>* error) override;

    qint64 m_windowBits;
    quint64 m_memoryLevel;
};
