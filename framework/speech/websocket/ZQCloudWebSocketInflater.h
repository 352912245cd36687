#pragma once

#include "ZQCloudWebSocketError.h"

#include <QByteArray>
#include <optional>
#include <zlib.h>

// Raw inflate of incoming compressed messages, chunk by chunk as they arrive.
// The output of one message is bounded: past the limit the inflation stops with
// 1009, so a deflate bomb cannot exhaust memory.
class ZQCloudWebSocketInflater {
public:
    explicit ZQCloudWebSocketInflater(qint64 windowBits);
    ~ZQCloudWebSocketInflater();
    ZQCloudWebSocketInflater(const ZQCloudWebSocketInflater&) = delete;
    ZQCloudWebSocketInflater& operator=(const ZQCloudWebSocketInflater&) = delete;

    bool begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error);
    bool appendBytes(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    // Feeds the sync-flush tail that the sender removed.
    bool end(std::optional<ZQCloudWebSocketError>* error);
    void reset();

    void setMaxOutputLength(qint64 length) { m_maxOutputLength = length; }

private:
    bool ensureReady(std::optional<ZQCloudWebSocketError>* error);

    qint64 m_windowBits;
    char m_chunkBuffer[16384];
    z_stream m_stream{};
    bool m_ready = false;
    QByteArray* m_buffer = nullptr;
    qint64 m_maxOutputLength = -1;
};
