#pragma once

#include "ZQCloudWebSocketDeflater.h"
#include "ZQCloudWebSocketDriverDelegate.h"
#include "ZQCloudWebSocketFrame.h"
#include "ZQCloudWebSocketInflater.h"
#include "ZQCloudWebSocketRequest.h"

#include <QStringList>
#include <memory>
#include <optional>

// The byte-level half of a client WebSocket: writes and checks the opening
// handshake, encodes messages as masked frames, decodes incoming bytes frame by
// frame, reassembles fragmented messages, validates UTF-8 and applies
// per-message deflate. It does no input or output: bytes to write go to the
// delegate, and the owner feeds it the bytes it reads.
class ZQCloudWebSocketDriver {
public:
    enum State { New = 0, AwaitingResponse = 1, FrameHeader = 2, ExtendedHeader = 3, Payload = 4 };
    // Largest frame payload and (inflated) message accepted; past it the driver
    // fails with MessageTooBig.
    static constexpr qint64 DefaultMaxMessageLength = 16 * 1024 * 1024;
    static constexpr qint64 MaxHandshakeLength = 16384;

    ZQCloudWebSocketDriver(ZQCloudWebSocketRequest request, ZQCloudWebSocketDriverDelegate& delegate);

    // Writes the handshake request.
    void start();
    // Consumes as much as it can; returns the count consumed.
    qint64 execute(const char* bytes, qint64 length);
    // One step of the state machine: bytes consumed, 0 when more are needed,
    // -1 on failure with the error filled in.
    qint64 readBytes(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);

    void sendText(const QString& text) {
        writeMessageWithOpCode(ZQCloudWebSocketOpcode::Text, text.toUtf8());
    }
    void sendBinary(const QByteArray& data) { writeMessageWithOpCode(ZQCloudWebSocketOpcode::Binary, data); }
    void sendCloseCode(qint64 code, const QString& reason);
    void sendPing(const QByteArray& data) { writeMessageWithOpCode(ZQCloudWebSocketOpcode::Ping, data); }
    void sendPong(const QByteArray& data) { writeMessageWithOpCode(ZQCloudWebSocketOpcode::Pong, data); }

    void failWithError(const ZQCloudWebSocketError& error);
    void failWithErrorCode(qint64 code, const QString& reason) {
        failWithError(ZQCloudWebSocketError::errorWithCode(code, reason));
    }

    static QString acceptHeaderForKey(const QString& key);
    // Splits a header value at ";", trims blanks, drops empty and repeated parts.
    static QStringList splitHeaderValue(const QString& value);

    QStringList pmdExtensionsHeaderComponents() const;
    bool pmdConfigureWithExtensionsHeaderComponents(const QStringList& components);

    State state() const { return m_state; }
    bool failed() const { return m_failed; }
    QString protocol() const { return m_protocol; }
    QString handshakeSecKey() const { return m_handshakeSecKey; }
    bool pmdEnabled() const { return m_pmdEnabled; }
    qint64 pmdClientWindowBits() const { return m_pmdClientWindowBits; }
    qint64 pmdServerWindowBits() const { return m_pmdServerWindowBits; }
    bool pmdClientNoContextTakeover() const { return m_pmdClientNoContextTakeover; }
    bool pmdServerNoContextTakeover() const { return m_pmdServerNoContextTakeover; }
    qint64 maxMessageLength() const { return m_maxMessageLength; }
    void setMaxMessageLength(qint64 length) { m_maxMessageLength = length; }

private:
    qint64 readHandshakeResponse(const char* bytes, qint64 length,
                                 std::optional<ZQCloudWebSocketError>* error);
    qint64 readFrameHeader(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    qint64 readExtendedHeader(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    qint64 readPayload(const char* bytes, qint64 length, std::optional<ZQCloudWebSocketError>* error);
    bool validateText(qsizetype from, std::optional<ZQCloudWebSocketError>* error);
    bool completeFrame(std::optional<ZQCloudWebSocketError>* error);
    bool writeMessageWithOpCode(ZQCloudWebSocketOpcode opcode, const QByteArray& data);
    void resetMessage();

    ZQCloudWebSocketRequest m_request;
    ZQCloudWebSocketDriverDelegate& m_delegate;
    State m_state = New;
    bool m_failed = false;
    QString m_handshakeSecKey;
    QString m_protocol;

    ZQCloudWebSocketFrame m_frame;
    // The data message being assembled (Continuation when none) and a control
    // frame's payload, which may arrive between two fragments.
    ZQCloudWebSocketOpcode m_messageOpcode = ZQCloudWebSocketOpcode::Continuation;
    bool m_messagePmd = false;
    bool m_messageInflating = false;
    QByteArray m_message;
    QByteArray m_control;

    bool m_pmdEnabled = true;
    qint64 m_pmdClientWindowBits = -15;
    qint64 m_pmdServerWindowBits = -15;
    bool m_pmdClientNoContextTakeover = false;
    bool m_pmdServerNoContextTakeover = false;
    std::unique_ptr<ZQCloudWebSocketInflater> m_inflater;
    std::unique_ptr<ZQCloudWebSocketDeflater> m_deflater;

    quint32 m_utf8DecoderState = 0;
    quint32 m_utf8DecoderCodePoint = 0;
    qint64 m_maxMessageLength = DefaultMaxMessageLength;
};
