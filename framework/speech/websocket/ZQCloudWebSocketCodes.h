#pragma once

#include <QtGlobal>

// A frame's opcode: the low four bits of its first byte (RFC 6455, 5.2).
enum class ZQCloudWebSocketOpcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes (RFC 6455, 7.4). A peer may close with codes of its own, so codes
// travel as plain numbers; these name the ones the protocol fixes.
namespace ZQCloudWebSocketCloseCode {
constexpr qint64 Normal = 1000;
constexpr qint64 GoingAway = 1001;
constexpr qint64 ProtocolError = 1002;
constexpr qint64 UnhandledType = 1003;
// Reported when a close frame carried no code; never sent.
constexpr qint64 NoStatusReceived = 1005;
// A connection that ended without a close frame; never sent.
constexpr qint64 AbnormalClosure = 1006;
constexpr qint64 InvalidUTF8 = 1007;
constexpr qint64 PolicyViolated = 1008;
constexpr qint64 MessageTooBig = 1009;
constexpr qint64 MissingExtension = 1010;
constexpr qint64 InternalError = 1011;
// The range left to libraries and applications.
constexpr qint64 FirstApplicationCode = 3000;
constexpr qint64 LastApplicationCode = 4999;
} // namespace ZQCloudWebSocketCloseCode

// The socket's own error codes, which share ZQCloudWebSocketError's domain with
// the close codes it fails with.
namespace ZQCloudWebSocketErrorCode {
constexpr qint64 Unknown = -1;
constexpr qint64 TimedOut = 1;
constexpr qint64 HandshakeFailed = 2;
constexpr qint64 StreamFailed = 3;
} // namespace ZQCloudWebSocketErrorCode
