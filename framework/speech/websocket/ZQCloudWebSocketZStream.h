#pragma once

#include "ZQCloudWebSocketError.h"

#include <QByteArray>
#include <optional>
#include <zlib.h>

// The zlib stream shared by the deflater and the inflater: made on first use,
// kept across messages until reset, and run chunk by chunk into the output
// buffer of the current message.
class ZQCloudWebSocketZStream {
public:
    ZQCloudWebSocketZStream(const ZQCloudWebSocketZStream&) = delete;
    ZQCloudWebSocketZStream& operator=(const ZQCloudWebSocketZStream&) = delete;

    // Takes the output buffer of one message.
    bool begin(QByteArray* output, std::optional<ZQCloudWebSocketError>* error);
    // Runs the bytes through the stream into the current output buffer.
    bool appendBytes(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    // Ends the stream; the next message starts a new one.
    void reset();

protected:
    explicit ZQCloudWebSocketZStream(const char* initFailure);
    // Derived destructors call reset(), while their stream functions still exist.
    virtual ~ZQCloudWebSocketZStream() = default;

    virtual int initStream(z_stream* stream) = 0;
    virtual void endStream(z_stream* stream) = 0;
    // One zlib call over the current chunk; false stops the run with the error set.
    virtual bool step(z_stream* stream, std::optional<ZQCloudWebSocketError>* error) = 0;
    // Called with the size of each chunk before it is appended; false stops the run.
    virtual bool accept(qint64, std::optional<ZQCloudWebSocketError>*) { return true; }

    QByteArray* m_buffer = nullptr;

private:
    bool ensureReady(std::optional<ZQCloudWebSocketError>* error);

    const char* m_initFailure;
    char m_chunkBuffer[16384]{};
    z_stream m_stream{};
    bool m_ready = false;
};
