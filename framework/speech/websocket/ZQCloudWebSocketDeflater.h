#pragma once

#include "ZQCloudWebSocketError.h"

#include <QByteArray>
#include <optional>
#include <zlib.h>

// Raw deflate of outgoing messages (per-message deflate). One zlib stream is
// kept across messages unless the owner resets it per message.
class ZQCloudWebSocketDeflater {
public:
    ZQCloudWebSocketDeflater(qint64 windowBits, quint64 memoryLevel);
    ~ZQCloudWebSocketDeflater();
    ZQCloudWebSocketDeflater(const ZQCloudWebSocketDeflater&) = delete;
    ZQCloudWebSocketDeflater& operator=(const ZQCloudWebSocketDeflater&) = delete;

    // Takes the output buffer of one message.
    bool begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error);
    bool appendBytes(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    // Drops the sync-flush tail 00 00 ff ff.
    bool end(std::optional<ZQCloudWebSocketError>* error);
    void reset();

    qint64 windowBits() const { return m_windowBits; }

private:
    bool ensureReady(std::optional<ZQCloudWebSocketError>* error);

    qint64 m_windowBits;
    quint64 m_memoryLevel;
    char m_chunkBuffer[16384];
    z_stream m_stream{};
    bool m_ready = false;
    QByteArray* m_buffer = nullptr;
};
