#pragma once

#include "speech/websocket/ZQCloudWebSocketCodes.h"

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

// Frames as a server writes them, and raw deflate as zlib's own, for feeding the
// driver without a network.
namespace WebSocketTestHelpers {

using Opcode = ZQCloudWebSocketOpcode;
namespace CloseCode = ZQCloudWebSocketCloseCode;
namespace ErrorCode = ZQCloudWebSocketErrorCode;

// The bits of a frame's first byte above the opcode.
constexpr quint8 Fin = 0x80;
constexpr quint8 Rsv1 = 0x40; // the message is compressed
constexpr quint8 Rsv2 = 0x20;

constexpr quint8 frameStart(Opcode opcode, quint8 bits = Fin) {
    return quint8(bits | quint8(opcode));
}

inline QByteArray serverFrame(quint8 firstByte, const QByteArray& payload, bool masked = false) {
    QByteArray frame;
    frame.append(char(firstByte));
    const quint8 mask = masked ? 0x80 : 0;
    char extended[8];
    if (payload.size() <= 125) {
        frame.append(char(mask | payload.size()));
    } else if (payload.size() <= 0xffff) {
        frame.append(char(mask | 126));
        qToBigEndian<quint16>(quint16(payload.size()), extended);
        frame.append(extended, 2);
    } else {
        frame.append(char(mask | 127));
        qToBigEndian<quint64>(quint64(payload.size()), extended);
        frame.append(extended, 8);
    }
    if (masked)
        frame.append(QByteArray(4, '\0'));
    return frame + payload;
}

// Raw deflate with sync flush and without the 00 00 ff ff tail; one stream for
// all messages given in turn unless a fresh one is asked for.
class Compressor {
public:
    Compressor() { deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    ~Compressor() { deflateEnd(&m_stream); }
    QByteArray compress(const QByteArray& input) {
        QByteArray out(int(deflateBound(&m_stream, uLong(input.size()))) + 64, '\0');
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        m_stream.avail_in = uInt(input.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
        m_stream.avail_out = uInt(out.size());
        deflate(&m_stream, Z_SYNC_FLUSH);
        out.resize(out.size() - int(m_stream.avail_out));
        out.chop(4);
        return out;
    }

private:
    z_stream m_stream{};
};

inline QByteArray inflateRaw(const QByteArray& input) {
    z_stream stream{};
    inflateInit2(&stream, -15);
    QByteArray in = input + QByteArray::fromHex("0000ffff");
    QByteArray out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - int(stream.avail_out));
    inflateEnd(&stream);
    return out;
}

} // namespace WebSocketTestHelpers
