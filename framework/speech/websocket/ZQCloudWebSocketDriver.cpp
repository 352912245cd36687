/*
 * Speaks the client side of the WebSocket protocol on byte arrays, without touching a socket:
 * output and events go to the delegate. After start has written the upgrade request, execute runs
 * a state machine through the HTTP answer and then frame by frame. A step returns the bytes it
 * used, 0 when it needs more, or -1 with an error, so the caller must keep unused bytes and pass
 * them again with what follows. Fragments gather in one message buffer until the final frame, and
 * outgoing messages leave as single masked frames.
 */
#include "ZQCloudWebSocketDriver.h"

#include "ZQCloudWebSocketUTF8.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace {

using Opcode = ZQCloudWebSocketOpcode;
namespace CloseCode = ZQCloudWebSocketCloseCode;
namespace ErrorCode = ZQCloudWebSocketErrorCode;

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

ZQCloudWebSocketError protocolError(const char* reason) {
    return ZQCloudWebSocketError::errorWithCode(CloseCode::ProtocolError, QString::fromLatin1(reason));
}

ZQCloudWebSocketError handshakeError(const QString& reason) {
    return ZQCloudWebSocketError::errorWithCode(ErrorCode::HandshakeFailed, reason);
}

// The gaps matter: 1004 to 1006 and 1012 to 2999 are refused, so a peer cannot send the codes 1005
// and 1006, which are only for local reports.
bool isValidCloseCode(quint16 code) {
    return (code >= CloseCode::Normal && code <= CloseCode::UnhandledType) ||
           (code >= CloseCode::InvalidUTF8 && code <= CloseCode::InternalError) ||
           (code >= CloseCode::FirstApplicationCode && code <= CloseCode::LastApplicationCode);
}

QString hostText(const QUrl& url) {
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 address without its brackets, and the port's colon would be ambiguous
    // without them: ::1 with port 8080 becomes [::1]:8080. The port appears only when the URL
    // spells it out.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QString::number(url.port());
    return host;
}

QString decodeUtf8(const QByteArray& bytes, bool* ok) {
    // Stateless decoding reports a character cut off at the end as an error instead of waiting for
    // the rest of it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    // An empty text is given as non-null, which keeps it apart from the null string that stands
    // for an absent one.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

ZQCloudWebSocketDriver::ZQCloudWebSocketDriver(ZQCloudWebSocketRequest request,
                                               ZQCloudWebSocketDriverDelegate& delegate)
    : m_request(std::move(request))
    , m_delegate(delegate) {}

QString ZQCloudWebSocketDriver::acceptHeaderForKey(const QString& key) {
    // The server shows that it understood the upgrade by sending back this digest of the key
    // joined to the protocol's fixed GUID.
    const QByteArray digest = QCryptographicHash::hash(
        (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

QStringList ZQCloudWebSocketDriver::splitHeaderValue(const QString& value) {
    QStringList parts;
    // Order is kept while blanks, empty parts and repeats go: "a; b;;a" gives "a" and "b".
    for (QString part : value.split(';')) {
        while (part.startsWith(' '))
            part.remove(0, 1);
        while (part.endsWith(' '))
            part.chop(1);
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    return parts;
}

void ZQCloudWebSocketDriver::start() {
    // Sixteen random bytes, filled as four 32-bit words, make a new key for each start. It is kept
    // because the server's answer is checked against it.
    QByteArray key(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), 4);
    m_handshakeSecKey = QString::fromLatin1(key.toBase64());

    const QUrl& url = m_request.url;
    const QString host = hostText(url);
    const QString scheme = url.scheme();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    QList<std::pair<QByteArray, QByteArray>> headers = {
        {"Host", host.toUtf8()},
        {"Connection", "upgrade"},
        {"Upgrade", "websocket"},
        {"Sec-WebSocket-Version", "13"},
        {"Sec-WebSocket-Key", m_handshakeSecKey.toLatin1()},
        {"Origin", QStringLiteral("http%1://%2").arg(secure ? "s" : "", host).toUtf8()},
    };
    // Names are compared without case, so a header of the request replaces a default instead of
    // being sent twice. The request must leave Sec-WebSocket-Key alone, since the answer is
    // checked against the key generated above.
    auto setHeader = [&headers](const QByteArray& name, const QByteArray& value) {
        for (auto& header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header.second = value;
                return;
            }
        }
        headers.append({name, value});
    };
    for (const auto& [name, value] : m_request.headers)
        setHeader(name, value);
    // Set last, so the offer wins over a request header of the same name and matches what the
    // driver can negotiate.
    if (m_pmdEnabled)
        setHeader("Sec-WebSocket-Extensions", pmdExtensionsHeaderComponents().join("; ").toLatin1());

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray text = "GET " + target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    text += "\r\n";
    m_delegate.driverWrite(*this, text);
    m_state = AwaitingResponse;
}

qint64 ZQCloudWebSocketDriver::execute(const char* bytes, qint64 length) {
    if (length <= 0 || m_failed)
        return 0;
    qint64 consumed = 0;
    // The flag is tested on every round because a delegate called from a step may send, and a
    // failed send sets it.
    while (consumed < length && !m_failed) {
        std::optional<ZQCloudWebSocketError> error;
        const qint64 step = readBytes(bytes + consumed, length - consumed, &error);
        // The failing step's bytes are not counted as consumed.
        if (step < 0) {
            failWithError(error ? *error
                                : ZQCloudWebSocketError::errorWithCode(ErrorCode::Unknown,
                                                                       "An unknown error occurred"));
            return consumed;
        }
        if (step == 0)
            break;
        consumed += step;
    }
    return consumed;
}

qint64 ZQCloudWebSocketDriver::readBytes(const char* bytes, qint64 length,
                                         std::optional<ZQCloudWebSocketError>* error) {
    switch (m_state) {
    case AwaitingResponse:
        return readHandshakeResponse(bytes, length, error);
    case FrameHeader:
        return readFrameHeader(bytes, length, error);
    case ExtendedHeader:
        return readExtendedHeader(bytes, length, error);
    case Payload:
        return readPayload(bytes, length, error);
    case New:
        break;
    }
    return 0;
}

qint64 ZQCloudWebSocketDriver::readHandshakeResponse(const char* bytes, qint64 length,
                                                     std::optional<ZQCloudWebSocketError>* error) {
    const QByteArrayView view(bytes, length);
    const qsizetype end = view.indexOf(kHeaderEnd);
    if (end < 0) {
        // Nothing is consumed while the blank line is missing, so each call sees the answer from
        // its first byte and length is all that has arrived so far. The limit keeps a server from
        // making the caller hold an endless header.
        if (length < MaxHandshakeLength)
            return 0;
        *error = handshakeError("HTTP headers did not finish after reading 16384 bytes");
        return -1;
    }
    const qint64 consumed = end + kHeaderEnd.size();
    const QList<QByteArray> lines = QByteArray(bytes, end).split('\n');
    // The reason phrase is optional, so "HTTP/1.1 101" passes by itself.
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/\\d\\.\\d (\\d{3})(?: (.*))?$"));
    const QString status = QString::fromLatin1(lines.first().trimmed());
    const QRegularExpressionMatch match = statusLine.match(status);
    if (!match.hasMatch()) {
        *error = handshakeError("Not a valid HTTP response");
        return -1;
    }
    QMap<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            *error = handshakeError("HTTP headers found CRLFCRLF but not complete");
            return -1;
        }
        // Stored in lower case, because header names have no case and the lookups below use
        // lower-case names.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined in order, so "a" and then "b" become "a, b".
        headers[name] = headers.contains(name) ? headers[name] + ", " + value : value;
    }

    const int code = match.captured(1).toInt();
    if (code != 101) {
        QString line = status;
        // Nine characters are the prefix with its space: "HTTP/1.1 403 Forbidden" is reported as
        // "Handshake failed: 403 Forbidden".
        if (line.startsWith(QLatin1String("HTTP/1.1 ")))
            line = line.mid(9);
        ZQCloudWebSocketError failure = handshakeError("Handshake failed: " + line);
        failure.info.insert("NSLocalizedFailureReason", failure.description);
        failure.info.insert("HTTPStatus", code);
        *error = failure;
        return -1;
    }
    // A mismatch means that the answer was not made for this request, a cached one for example.
    if (headers.value("sec-websocket-accept") != acceptHeaderForKey(m_handshakeSecKey).toLatin1()) {
        *error = handshakeError("Invalid Sec-WebSocket-Accept");
        return -1;
    }
    if (headers.contains("sec-websocket-version") && headers.value("sec-websocket-version") != "13") {
        *error = handshakeError("Invalid Sec-WebSocket-Version");
        return -1;
    }
    m_protocol = headers.contains("sec-websocket-protocol")
                     ? QString::fromUtf8(headers.value("sec-websocket-protocol"))
                     : QString();
    const QByteArray offered = m_request.header("Sec-WebSocket-Protocol");
    // Once protocols were offered, the server has to name one of them, and naming none is a
    // failure as well. Without an offer, whatever it names is kept.
    if (!offered.isEmpty() && (m_protocol.isNull() || !offered.split(' ').contains(m_protocol.toUtf8()))) {
        *error = handshakeError("Invalid Sec-WebSocket-Protocol");
        return -1;
    }
    const QStringList extensions =
        headers.contains("sec-websocket-extensions")
            ? splitHeaderValue(QString::fromLatin1(headers.value("sec-websocket-extensions")).toLower())
            : QStringList();
    if (!pmdConfigureWithExtensionsHeaderComponents(extensions)) {
        *error = handshakeError("permessage-deflate could not negotiate parameters");
        return -1;
    }
    m_state = FrameHeader;
    m_delegate.driverDidOpen(*this);
    // Only the header counts as used, so frames that arrived together with it are read by the next
    // round of execute.
    return consumed;
}

QStringList ZQCloudWebSocketDriver::pmdExtensionsHeaderComponents() const {
    if (!m_pmdEnabled)
        return {};
    // The second part has no value: it tells the server that it may limit the window this side
    // compresses with.
    return {QStringLiteral("permessage-deflate"), QStringLiteral("client_max_window_bits")};
}

bool ZQCloudWebSocketDriver::pmdConfigureWithExtensionsHeaderComponents(const QStringList& components) {
    // The offer ends here, and compression stays on only if the answer names permessage-deflate.
    // Windows start at the full 15 bits and are held as negative numbers, by which zlib knows raw
    // deflate.
    m_pmdEnabled = false;
    m_pmdClientWindowBits = -15;
    m_pmdServerWindowBits = -15;
    m_pmdClientNoContextTakeover = false;
    m_pmdServerNoContextTakeover = false;
    for (const QString& component : components) {
        const QStringList parts = component.split('=');
        const QString name = parts.first();
        // A parameter without a value keeps its default. "server_max_window_bits=10" gives -10,
        // and a text that is no number gives 0, which the range check below refuses.
        const bool hasValue = parts.size() > 1 && !parts.at(1).isEmpty();
        if (name == QLatin1String("permessage-deflate"))
            m_pmdEnabled = true;
        else if (name == QLatin1String("client_max_window_bits") && hasValue)
            m_pmdClientWindowBits = -parts.at(1).toLongLong();
        else if (name == QLatin1String("server_max_window_bits") && hasValue)
            m_pmdServerWindowBits = -parts.at(1).toLongLong();
        else if (name == QLatin1String("client_no_context_takeover"))
            m_pmdClientNoContextTakeover = true;
        else if (name == QLatin1String("server_no_context_takeover"))
            m_pmdServerNoContextTakeover = true;
    }
    // zlib cannot raw-deflate with an 8-bit window, and a larger one would break
    // the agreed limit, so the own (client) window must be 9 to 15 bits.
    const auto inRange = [](qint64 bits, qint64 smallest) { return -bits >= smallest && -bits <= 15; };
    if (!inRange(m_pmdServerWindowBits, 8) || !inRange(m_pmdClientWindowBits, 9))
        return false;
    m_inflater.reset();
    m_deflater.reset();
    if (m_pmdEnabled) {
        // The roles cross over: the server's window is needed to inflate what it sends, and the
        // client's to deflate what goes out.
        m_inflater = std::make_unique<ZQCloudWebSocketInflater>(m_pmdServerWindowBits);
        m_deflater = std::make_unique<ZQCloudWebSocketDeflater>(m_pmdClientWindowBits, 8);
    }
    return true;
}

qint64 ZQCloudWebSocketDriver::readFrameHeader(const char* bytes, qint64 length,
                                               std::optional<ZQCloudWebSocketError>* error) {
    if (length < 2)
        return 0;
    // The first byte holds the final bit, three reserved bits and the opcode, the second the mask
    // bit and a 7-bit length. So 81 05 is a final text frame with five bytes of payload.
    const quint8 b0 = quint8(bytes[0]);
    const quint8 b1 = quint8(bytes[1]);
    ZQCloudWebSocketFrame frame;
    frame.fin = b0 & 0x80;
    frame.rsv1 = b0 & 0x40;
    frame.rsv2 = b0 & 0x20;
    frame.rsv3 = b0 & 0x10;
    frame.opcode = Opcode(b0 & 0x0f);
    frame.masked = b1 & 0x80;
    const quint8 length7 = b1 & 0x7f;

    switch (frame.opcode) {
    case Opcode::Continuation:
    case Opcode::Text:
    case Opcode::Binary:
        // m_messageOpcode is Continuation exactly while no message is open. This test therefore
        // refuses a new text or binary frame inside a message, and the next one a continuation
        // that has nothing to continue.
        if (frame.opcode != Opcode::Continuation && m_messageOpcode != Opcode::Continuation) {
            *error = protocolError("Data frames must not follow an initial data frame unless continuations");
            return -1;
        }
        if (frame.opcode == Opcode::Continuation && m_messageOpcode == Opcode::Continuation) {
            *error = protocolError("Data continuation frames must follow an initial data frame");
            return -1;
        }
        if (frame.rsv1 && !m_pmdEnabled) {
            *error =
                protocolError("Data frames must only use rsv1 bit if permessage-deflate extension is on");
            return -1;
        }
        if (frame.rsv2 || frame.rsv3) {
            *error = protocolError("Data frames must never use rsv2 or rsv3 bits");
            return -1;
        }
        break;
    case Opcode::Close:
    case Opcode::Ping:
    case Opcode::Pong:
        // Control frames may come between the fragments of a message, so each must be complete in
        // itself and short.
        if (!frame.fin) {
            *error = protocolError("Control frames must be final");
            return -1;
        }
        if (frame.rsv1 || frame.rsv2 || frame.rsv3) {
            *error = protocolError("Control frames must not use reserved bits");
            return -1;
        }
        // 126 and 127 are not lengths but announce an extended length field, which control frames
        // may not have.
        if (length7 >= 126) {
            *error = protocolError("Control frames payload must < 126");
            return -1;
        }
        frame.control = true;
        break;
    default:
        *error = protocolError("Invalid opcode");
        return -1;
    }
    if (frame.masked) {
        *error = protocolError("Frames must never be masked from server");
        return -1;
    }

    frame.payloadLength = frame.payloadRemainingLength = length7;
    // Lengths up to 125 stand in the second byte itself; 126 means that two length bytes follow
    // and 127 that eight do.
    frame.headerExtraLength = (frame.masked ? 4 : 0) + (length7 == 126 ? 2 : length7 == 127 ? 8 : 0);
    if (frame.control) {
        // Control payloads have a buffer of their own, so a ping between two fragments leaves the
        // unfinished message untouched.
        m_control.clear();
    } else if (frame.opcode == Opcode::Continuation) {
        // The first frame's rsv1 bit speaks for the whole message, so continuations take over its
        // compression.
        frame.pmd = m_pmdEnabled && (frame.rsv1 || m_messagePmd);
    } else {
        frame.pmd = m_pmdEnabled && frame.rsv1;
        m_messageOpcode = frame.opcode;
        m_messagePmd = frame.pmd;
        m_messageInflating = false;
        m_message.clear();
    }
    m_frame = frame;

    if (frame.headerExtraLength > 0) {
        m_state = ExtendedHeader;
    } else if (frame.payloadLength > 0) {
        m_state = Payload;
    } else {
        // An empty frame has no payload bytes that would lead to readPayload, so it is completed
        // at once.
        m_state = FrameHeader;
        if (!completeFrame(error))
            return -1;
    }
    return 2;
}

qint64 ZQCloudWebSocketDriver::readExtendedHeader(const char* bytes, qint64 length,
                                                  std::optional<ZQCloudWebSocketError>* error) {
    const qint64 needed = qint64(m_frame.headerExtraLength);
    if (length < needed)
        return 0;
    const bool masked = m_frame.masked;
    const qint64 lengthBytes = needed - (masked ? 4 : 0);
    // The length is in network byte order: the bytes 01 00 give 256.
    if (lengthBytes == 2)
        m_frame.payloadLength = qFromBigEndian<quint16>(bytes);
    else if (lengthBytes == 8)
        m_frame.payloadLength = qFromBigEndian<quint64>(bytes);
    m_frame.payloadRemainingLength = m_frame.payloadLength;
    if (masked) {
        std::memcpy(m_frame.maskKey.data(), bytes + needed - 4, 4);
        m_frame.maskOffset = 0;
    }
    // Bound what a peer can make us hold before any payload arrives.
    const quint64 limit = quint64(m_maxMessageLength);
    // Fragments already stored count too: with a limit of 1000, 600 bytes held and a frame of 500
    // are refused. Compressed messages count as 0 here because readPayload gives the limit to the
    // inflater.
    const quint64 held = m_frame.control || m_frame.pmd ? 0 : quint64(m_message.size());
    // Testing the frame alone first means that a huge 64-bit length is refused before the sum
    // could wrap round.
    if (m_frame.payloadLength > limit || held + m_frame.payloadLength > limit) {
        *error = ZQCloudWebSocketError::errorWithCode(CloseCode::MessageTooBig);
        return -1;
    }
    if (m_frame.payloadLength == 0) {
        m_state = FrameHeader;
        if (!completeFrame(error))
            return -1;
    } else {
        m_state = Payload;
    }
    return needed;
}

qint64 ZQCloudWebSocketDriver::readPayload(const char* bytes, qint64 length,
                                           std::optional<ZQCloudWebSocketError>* error) {
    // A frame is taken as it arrives: with 1000 bytes due and 400 present, 400 are used and 600
    // remain for later calls.
    const qint64 count = qMin<qint64>(length, qint64(m_frame.payloadRemainingLength));
    const bool firstBytes = m_frame.payloadRemainingLength == m_frame.payloadLength;
    if (m_frame.control) {
        m_control.append(bytes, count);
    } else {
        const qsizetype before = m_message.size();
        if (m_frame.pmd) {
            m_inflater->setMaxOutputLength(m_maxMessageLength);
            // Done once per message and not per frame, because later fragments may refer back to
            // data from earlier ones.
            if (!m_messageInflating) {
                m_messageInflating = true;
                if (m_pmdServerNoContextTakeover)
                    m_inflater->reset();
            }
            if (firstBytes && !m_inflater->begin(&m_message, error))
                return -1;
            if (!m_inflater->appendBytes(bytes, count, error))
                return -1;
            // The remaining length is lowered only further down, so this compares against what was
            // due before this call. The inflater ends with the last byte of the final frame; a
            // final frame without payload is handled in completeFrame.
            if (m_frame.fin && quint64(count) == m_frame.payloadRemainingLength && !m_inflater->end(error))
                return -1;
        } else {
            // Frames with a 7-bit length skip readExtendedHeader, so the limit is tested again
            // before the bytes are stored.
            if (m_message.size() + count > m_maxMessageLength) {
                *error = ZQCloudWebSocketError::errorWithCode(CloseCode::MessageTooBig);
                return -1;
            }
            m_message.append(bytes, count);
        }
        // Only what this call added is checked. The opcode is the message's and not the frame's,
        // so continuations of a text are covered as well.
        if (m_messageOpcode == Opcode::Text && !validateText(before, error))
            return -1;
    }
    m_frame.payloadRemainingLength -= quint64(count);
    if (m_frame.payloadRemainingLength == 0) {
        m_state = FrameHeader;
        if (!completeFrame(error))
            return -1;
    }
    return count;
}

bool ZQCloudWebSocketDriver::validateText(qsizetype from, std::optional<ZQCloudWebSocketError>* error) {
    const auto* data = reinterpret_cast<const quint8*>(m_message.constData());
    // The decoder's state lives in members, so a character may be split between calls or
    // fragments: E2 82 in one and AC in the next pass. A bad byte fails the connection at once,
    // without waiting for the message to end.
    for (qsizetype i = from; i < m_message.size(); ++i) {
        if (ZQCloudWebSocketUTF8DecoderDecode(&m_utf8DecoderState, &m_utf8DecoderCodePoint, data[i]) ==
            ZQCloudWebSocketUTF8Reject) {
            *error = ZQCloudWebSocketError::errorWithCode(CloseCode::InvalidUTF8, "Invalid UTF-8");
            return false;
        }
    }
    return true;
}

void ZQCloudWebSocketDriver::resetMessage() {
    // Continuation marks that no message is open, which readFrameHeader relies on. The decoder
    // state goes back too, so that the next text starts on a character boundary.
    m_messageOpcode = Opcode::Continuation;
    m_messagePmd = false;
    m_messageInflating = false;
    m_message.clear();
    m_utf8DecoderState = 0;
    m_utf8DecoderCodePoint = 0;
}

bool ZQCloudWebSocketDriver::completeFrame(std::optional<ZQCloudWebSocketError>* error) {
    if (m_frame.control) {
        const QByteArray payload = m_control;
        m_control.clear();
        switch (m_frame.opcode) {
        case Opcode::Ping:
            m_delegate.driverDidReceivePing(*this, payload);
            return true;
        case Opcode::Pong:
            m_delegate.driverDidReceivePong(*this, payload);
            return true;
        default:
            break;
        }
        // An empty close frame is allowed, and the missing code is reported as 1005.
        if (payload.isEmpty()) {
            m_delegate.driverDidCloseWithCode(*this, CloseCode::NoStatusReceived, QString());
            return true;
        }
        // The code takes two bytes, so a single one cannot hold it.
        if (payload.size() == 1) {
            *error = protocolError("Invalid close payload");
            return false;
        }
        // The bytes 03 E8 give 1000; whatever follows them is the reason.
        const quint16 code = qFromBigEndian<quint16>(payload.constData());
        if (!isValidCloseCode(code)) {
            *error = protocolError("Invalid close code");
            return false;
        }
        QString reason;
        if (payload.size() > 2) {
            bool ok = false;
            reason = decodeUtf8(payload.mid(2), &ok);
            if (!ok) {
                *error = protocolError("Invalid close reason; must be UTF-8");
                return false;
            }
        }
        m_delegate.driverDidCloseWithCode(*this, code, reason);
        return true;
    }
    // The fragment stays in m_message until the final frame arrives.
    if (!m_frame.fin)
        return true;
    // readPayload never ran for an empty final frame, so the inflater is ended here, and whatever
    // that adds to a text is checked before delivery.
    if (m_frame.pmd && m_frame.payloadLength == 0 && !m_message.isEmpty()) {
        const qsizetype before = m_message.size();
        if (!m_inflater->end(error))
            return false;
        if (m_messageOpcode == Opcode::Text && !validateText(before, error))
            return false;
    }
    // Each byte was acceptable so far, but the text stops in the middle of a character.
    if (m_messageOpcode == Opcode::Text && m_utf8DecoderState != ZQCloudWebSocketUTF8Accept) {
        *error = ZQCloudWebSocketError::errorWithCode(CloseCode::InvalidUTF8, "Invalid UTF-8");
        return false;
    }
    // Opcode and data are taken out and the message state is reset before the delegate is called,
    // so the next message starts fresh whatever the callback does.
    const Opcode opcode = m_messageOpcode;
    const QByteArray message = m_message;
    resetMessage();
    if (opcode == Opcode::Text) {
        bool ok = false;
        const QString text = decodeUtf8(message, &ok);
        if (!ok) {
            *error = ZQCloudWebSocketError::errorWithCode(CloseCode::InvalidUTF8, "Invalid UTF-8");
            return false;
        }
        m_delegate.driverDidReceiveMessage(*this, text);
    } else {
        m_delegate.driverDidReceiveMessage(*this, message);
    }
    return true;
}

void ZQCloudWebSocketDriver::sendCloseCode(qint64 code, const QString& reason) {
    QByteArray payload(2, Qt::Uninitialized);
    // The code goes first in network byte order. A control frame holds 125 bytes and the code
    // takes two, so callers should keep the reason within 123 bytes of UTF-8.
    qToBigEndian<quint16>(quint16(code), payload.data());
    if (!reason.isNull())
        payload += reason.toUtf8();
    writeMessageWithOpCode(Opcode::Close, payload);
}

bool ZQCloudWebSocketDriver::writeMessageWithOpCode(Opcode opcode, const QByteArray& data) {
    // The top bit marks the frame as final, since a message is never split here.
    quint8 first = 0x80 | (quint8(opcode) & 0x0f);
    QByteArray payload = data;
    const bool control = opcode == Opcode::Close || opcode == Opcode::Ping || opcode == Opcode::Pong;
    // Control frames must not be compressed, and empty messages go out plain because there is
    // nothing to gain.
    if (!control && m_pmdEnabled && !data.isEmpty()) {
        if (!m_deflater) {
            // Nothing can be compressed before the handshake agreed on how.
            failWithErrorCode(ErrorCode::Unknown, "An unknown error occurred");
            return false;
        }
        // The agreed terms let the server forget earlier messages, so this one must not refer back
        // to them.
        if (m_pmdClientNoContextTakeover)
            m_deflater->reset();
        QByteArray output;
        output.reserve(data.size() / 4);
        std::optional<ZQCloudWebSocketError> error;
        if (!m_deflater->begin(&output, &error) ||
            !m_deflater->appendBytes(data.constData(), data.size(), &error) || !m_deflater->end(&error)) {
            m_deflater->reset();
            failWithError(*error);
            return false;
        }
        payload = output;
        // Sets rsv1, which tells the server to inflate the message.
        first |= 0x40;
    }

    QByteArray header;
    // The longest header has two fixed bytes, eight for the length and four for the mask key.
    header.reserve(14);
    header.append(char(first));
    const qint64 length = payload.size();
    char extended[8];
    // The protocol asks for the shortest form of the length: 125 fits the second byte, 300 becomes
    // FE 01 2C, and lengths above 65535 take eight bytes.
    if (length <= 125) {
        header.append(char(0x80 | length));
    } else if (length <= 0xffff) {
        header.append(char(0x80 | 126));
        qToBigEndian<quint16>(quint16(length), extended);
        header.append(extended, 2);
    } else {
        header.append(char(0x80 | 127));
        qToBigEndian<quint64>(quint64(length), extended);
        header.append(extended, 8);
    }
    // Client frames must be masked with a key that is new for each frame and cannot be predicted,
    // hence the system generator.
    quint32 mask = QRandomGenerator::system()->generate();
    char key[4];
    std::memcpy(key, &mask, 4);
    header.append(key, 4);
    // Taking the writable pointer detaches the array from any copy it shares, so masking leaves
    // the caller's data as it was.
    char* bytes = payload.data();
    for (qint64 i = 0; i < length; ++i)
        bytes[i] ^= key[i & 3];
    // The two writes form one frame, so the delegate must pass them on in this order with nothing
    // between them.
    m_delegate.driverWrite(*this, header);
    m_delegate.driverWrite(*this, payload);
    return true;
}

void ZQCloudWebSocketDriver::failWithError(const ZQCloudWebSocketError& error) {
    // Set before the delegate hears of it, so an execute called from the callback consumes nothing
    // and a running one ends its loop.
    m_failed = true;
    m_delegate.driverDidFailWithError(*this, error);
}
