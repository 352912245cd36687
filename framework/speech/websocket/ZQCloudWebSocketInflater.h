#pragma once

#include "ZQCloudWebSocketZStream.h"

// Raw inflate of incoming compressed messages, chunk by chunk as they arrive.
// The output of one message is bounded: past the limit the inflation stops with
// MessageTooBig, so a deflate bomb cannot exhaust memory.
class ZQCloudWebSocketInflater : public ZQCloudWebSocketZStream {
public:
    // The window that the peer agreed to; any window up to 15 bits inflates.
    explicit ZQCloudWebSocketInflater(qint64 windowBits);
    ~ZQCloudWebSocketInflater() override;

    // Feeds the sync-flush tail that the sender removed.
    bool end(std::optional<ZQCloudWebSocketError>* error);

    void setMaxOutputLength(qint64 length) { m_maxOutputLength = length; }

private:
    int initStream(z_stream* stream) override;
    void endStream(z_stream* stream) override;
    bool step(z_stream* stream, std::optional<ZQCloudWebSocketError>* error) override;
    bool accept(qint64 produced, std::optional<ZQCloudWebSocketError>* error) override;

    qint64 m_maxOutputLength = -1;
};
