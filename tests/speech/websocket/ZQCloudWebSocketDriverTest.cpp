/*
 * Feeds the client's protocol driver with bytes built in memory and checks what it writes and
 * reports, without a socket. The fixture's makeDriver starts a handshake, response builds an
 * answer that fits the driver's key, and open completes both and clears the recorded writes, so
 * that afterwards just frames are left there. feed returns how many bytes the driver took, and
 * lastWritten decodes the newest frame. The recorder outlives each driver, so tests that build
 * several of them reset it first; otherwise an old failure or a second opening would be counted.
 */
#include "speech/websocket/ZQCloudWebSocketDriver.h"
#include "WebSocketTestHelpers.h"

#include <gtest/gtest.h>

using namespace WebSocketTestHelpers;

namespace {

// Keeps what the driver reports through its delegate. The optionals tell a callback that never
// came from one with an empty or zero value, such as a close with a null reason; a later failure
// or close replaces the earlier one. Pongs are dropped.
struct Recorder : ZQCloudWebSocketDriverDelegate {
    QList<QByteArray> writes;
    int opened = 0;
    QList<ZQCloudWebSocketMessage> messages;
    QList<QByteArray> pings;
    std::optional<ZQCloudWebSocketError> failure;
    std::optional<std::pair<qint64, QString>> close;

    void driverDidOpen(ZQCloudWebSocketDriver&) override { ++opened; }
    void driverDidReceiveMessage(ZQCloudWebSocketDriver&, const ZQCloudWebSocketMessage& m) override {
        messages.append(m);
    }
    void driverDidReceivePing(ZQCloudWebSocketDriver&, const QByteArray& p) override { pings.append(p); }
    void driverDidReceivePong(ZQCloudWebSocketDriver&, const QByteArray&) override {}
    void driverDidFailWithError(ZQCloudWebSocketDriver&, const ZQCloudWebSocketError& e) override {
        failure = e;
    }
    void driverDidCloseWithCode(ZQCloudWebSocketDriver&, qint64 code, const QString& reason) override {
        close = {code, reason};
    }
    void driverWrite(ZQCloudWebSocketDriver&, const QByteArray& bytes) override { writes.append(bytes); }
};

struct ClientFrame {
    quint8 firstByte = 0;
    bool masked = false;
    int lengthForm = 0; // 7, 16 or 64 bits
    QByteArray payload;
};

// Takes a frame apart from the driver's two writes, header and payload. The mask key is the last
// four bytes of the header in all three length forms, so the extended length need not be read. A
// second length byte of fe, for example, has the mask bit set and leaves 126, which means a 16-bit
// length follows.
ClientFrame parseClientFrame(const QByteArray& header, const QByteArray& payload) {
    ClientFrame frame;
    frame.firstByte = quint8(header[0]);
    frame.masked = quint8(header[1]) & 0x80;
    const int length7 = quint8(header[1]) & 0x7f;
    frame.lengthForm = length7 == 126 ? 16 : length7 == 127 ? 64 : 7;
    const QByteArray key = header.right(4);
    frame.payload = payload;
    // Masking is an XOR with the key repeated every four bytes, so the same XOR restores the
    // payload.
    for (int i = 0; i < frame.payload.size(); ++i)
        frame.payload[i] = char(frame.payload[i] ^ key[i % 4]);
    return frame;
}

class DriverTest : public ::testing::Test {
public:
    void makeDriver(const QString& url = "ws://127.0.0.1:8080/iscp/api/chivox/v2?x=1",
                    QList<std::pair<QByteArray, QByteArray>> headers = {}) {
        ZQCloudWebSocketRequest request;
        request.url = QUrl(url);
        request.headers = std::move(headers);
        driver = std::make_unique<ZQCloudWebSocketDriver>(request, recorder);
        driver->start();
    }
    // Needs a driver from makeDriver, because the accept value is computed from that driver's own
    // random key. With another status the same text serves as a refusal.
    QByteArray response(const QByteArray& extensions = {},
                        const QByteArray& status = "101 Switching Protocols") {
        QByteArray text = "HTTP/1.1 " + status + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
        text += "Sec-WebSocket-Accept: " +
                ZQCloudWebSocketDriver::acceptHeaderForKey(driver->handshakeSecKey()).toLatin1() + "\r\n";
        if (!extensions.isEmpty())
            text += "Sec-WebSocket-Extensions: " + extensions + "\r\n";
        return text + "\r\n";
    }
    void open(const QByteArray& extensions = {}) {
        makeDriver();
        const QByteArray bytes = response(extensions);
        // The response ends with the blank line and nothing follows it, so the driver has to take
        // all of it in one call.
        ASSERT_EQ(driver->execute(bytes.constData(), bytes.size()), bytes.size());
        ASSERT_EQ(recorder.opened, 1);
        recorder.writes.clear();
    }
    qint64 feed(const QByteArray& bytes) { return driver->execute(bytes.constData(), bytes.size()); }
    // Counts on a frame being two writes, the header and then the payload, even when the payload
    // is empty; with fewer than two writes recorded the index would be out of range.
    ClientFrame lastWritten() {
        return parseClientFrame(recorder.writes.at(recorder.writes.size() - 2), recorder.writes.last());
    }

    Recorder recorder;
    std::unique_ptr<ZQCloudWebSocketDriver> driver;
};

} // namespace

TEST_F(DriverTest, HandshakeRequestCarriesTheKeyOriginAndOffer) {
    makeDriver("wss://speech.example:8443/iscp/api/chivox/v2?x=1",
               {{"X-Trace", "7"}, {"origin", "https://mine"}});
    const QString request = QString::fromLatin1(recorder.writes.first());
    EXPECT_TRUE(request.startsWith("GET /iscp/api/chivox/v2?x=1 HTTP/1.1\r\n"));
    // 8443 is not the default port of wss, so the Host header has to name it.
    EXPECT_TRUE(request.contains("Host: speech.example:8443\r\n"));
    // The caller gave this header in lower case; its value has to appear under the usual spelling.
    EXPECT_TRUE(request.contains("Origin: https://mine\r\n"));
    EXPECT_TRUE(request.contains("X-Trace: 7\r\n"));
    EXPECT_TRUE(request.contains("Sec-WebSocket-Version: 13\r\n"));
    EXPECT_TRUE(request.contains("Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n"));
    // The WebSocket protocol asks for a key of 16 bytes, sent as base64.
    EXPECT_EQ(QByteArray::fromBase64(driver->handshakeSecKey().toLatin1()).size(), 16);
    EXPECT_TRUE(request.endsWith("\r\n\r\n"));
    EXPECT_EQ(driver->state(), ZQCloudWebSocketDriver::AwaitingResponse);
}

TEST_F(DriverTest, ResponseSplitOverReadsOpensAtTheBlankLine) {
    makeDriver();
    const QByteArray bytes = response() + serverFrame(frameStart(Opcode::Binary), "hi");
    QByteArray pending;
    // Bytes the driver does not take stay in pending and are offered again together with the next
    // one, as with a socket's read buffer. The binary frame follows the blank line directly, so
    // the switch from headers to frames is tested as well.
    for (char byte : bytes) {
        pending.append(byte);
        pending.remove(0, feed(pending));
    }
    EXPECT_EQ(recorder.opened, 1);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(std::get<QByteArray>(recorder.messages.first()), "hi");
    // The request offers compression, but this response does not accept it, so it stays off.
    EXPECT_FALSE(driver->pmdEnabled());
}

TEST_F(DriverTest, HandshakeFailures) {
    const struct {
        const char* name;
        // A function instead of ready bytes, because the valid parts of a response depend on the
        // key of a driver that is built later, in the loop.
        std::function<QByteArray(DriverTest&)> response;
        QString description;
    } cases[] = {
        {"no blank line", [](DriverTest&) { return QByteArray(16384, 'a'); },
         "HTTP headers did not finish after reading 16384 bytes"},
        {"not HTTP", [](DriverTest&) { return QByteArray("SSH-2.0\r\n\r\n"); }, "Not a valid HTTP response"},
        {"refused", [](DriverTest& t) { return t.response({}, "403 Forbidden"); },
         "Handshake failed: 403 Forbidden"},
        {"wrong accept",
         [](DriverTest&) { return QByteArray("HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: x\r\n\r\n"); },
         "Invalid Sec-WebSocket-Accept"},
        {"server window 16",
         [](DriverTest& t) { return t.response("permessage-deflate; server_max_window_bits=16"); },
         "permessage-deflate could not negotiate parameters"},
        {"client window 8",
         [](DriverTest& t) { return t.response("permessage-deflate; client_max_window_bits=8"); },
         "permessage-deflate could not negotiate parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        makeDriver();
        const QByteArray bytes = c.response(*this);
        // A response that fails the handshake counts as not taken at all, whatever its length.
        EXPECT_EQ(feed(bytes), 0);
        ASSERT_TRUE(recorder.failure);
        EXPECT_EQ(recorder.failure->code, ErrorCode::HandshakeFailed);
        EXPECT_EQ(recorder.failure->description, c.description);
        EXPECT_EQ(recorder.opened, 0);
        EXPECT_TRUE(driver->failed());
    }
    // The driver left over from the last case has failed, and a failed driver takes no more input.
    EXPECT_EQ(feed("more"), 0);
}

TEST_F(DriverTest, RefusedHandshakeCarriesTheStatus) {
    makeDriver();
    feed(response({}, "403 Forbidden"));
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->info.value("HTTPStatus").toInt(), 403);
}

TEST_F(DriverTest, NegotiatesWindowsAndContextTakeover) {
    open(
        "permessage-deflate; client_max_window_bits=9; server_max_window_bits=8; server_no_context_takeover");
    EXPECT_TRUE(driver->pmdEnabled());
    // zlib reads a negative window size as raw deflate without a header, so the agreed 9 bits are
    // kept as -9 and the server's 8 bits as -8.
    EXPECT_EQ(driver->pmdClientWindowBits(), -9);
    EXPECT_EQ(driver->pmdServerWindowBits(), -8);
    EXPECT_TRUE(driver->pmdServerNoContextTakeover());
    EXPECT_FALSE(driver->pmdClientNoContextTakeover());

    const QByteArray text(5000, 'z');
    driver->sendText(QString::fromLatin1(text));
    const ClientFrame frame = lastWritten();
    EXPECT_EQ(frame.firstByte, frameStart(Opcode::Text, Fin | Rsv1));
    // inflateRaw uses the largest window, 15 bits, and can therefore read a stream that was made
    // with the agreed 9.
    EXPECT_EQ(inflateRaw(frame.payload), text);
}

TEST_F(DriverTest, WritesUseTheThreeLengthFormsMasked) {
    open();
    // The sizes lie on both sides of each change of form: the 7-bit field holds lengths up to 125
    // itself, 126 in it announces a 16-bit length and 127 a 64-bit one, which 65536 is the first
    // to need.
    const struct {
        int size;
        int form;
    } cases[] = {{0, 7}, {125, 7}, {126, 16}, {65535, 16}, {65536, 64}};
    for (const auto& c : cases) {
        const QByteArray payload(c.size, 'p');
        driver->sendBinary(payload);
        const ClientFrame frame = lastWritten();
        EXPECT_EQ(frame.firstByte, frameStart(Opcode::Binary)) << c.size;
        EXPECT_TRUE(frame.masked);
        EXPECT_EQ(frame.lengthForm, c.form) << c.size;
        EXPECT_EQ(frame.payload, payload);
    }
    driver->sendCloseCode(CloseCode::Normal, {});
    EXPECT_EQ(lastWritten().firstByte, frameStart(Opcode::Close));
    // 1000 in network byte order is 03 e8, as 3 * 256 + 232 = 1000. Without a reason the payload
    // is these two bytes alone.
    EXPECT_EQ(lastWritten().payload.toHex(), "03e8");
}

TEST_F(DriverTest, OneByteCompressedMessageDropsTheFlushTail) {
    open("permessage-deflate");
    driver->sendBinary("a");
    const ClientFrame frame = lastWritten();
    EXPECT_EQ(frame.firstByte, frameStart(Opcode::Binary, Fin | Rsv1));
    EXPECT_FALSE(frame.payload.endsWith(QByteArray::fromHex("0000ffff")));
    // inflateRaw puts the four tail bytes back before it inflates, so it gives the message only if
    // the driver cut them off.
    EXPECT_EQ(inflateRaw(frame.payload), "a");
    driver->sendPing("x");
    EXPECT_EQ(lastWritten().firstByte, frameStart(Opcode::Ping)); // control frames are never compressed
}

TEST_F(DriverTest, CloseFrames) {
    // c3 opens a two-byte character, but 28 is not a continuation byte.
    QByteArray badReason = QByteArray::fromHex("03e8") + QByteArray::fromHex("c328");
    // A close payload starts with the code in two big-endian bytes: 0fa1 is 15 * 256 + 161 = 4001,
    // and 0bb7 is 2999, just below the range from 3000 that libraries and applications may use.
    // 1005 stands for a close that had no code, so it must not appear in a frame, while an empty
    // payload is reported as just that code.
    const struct {
        const char* name;
        QByteArray payload;
        qint64 code;
        QString reason;
        QString failure;
    } cases[] = {
        {"empty", {}, CloseCode::NoStatusReceived, {}, {}},
        {"code and reason", QByteArray::fromHex("0fa1") + "bye", 4001, "bye", {}},
        {"code alone", QByteArray::fromHex("03e9"), CloseCode::GoingAway, {}, {}},
        {"one byte", QByteArray::fromHex("03"), 0, {}, "Invalid close payload"},
        {"1005 on the wire", QByteArray::fromHex("03ed"), 0, {}, "Invalid close code"},
        {"2999", QByteArray::fromHex("0bb7"), 0, {}, "Invalid close code"},
        {"reason not UTF-8", badReason, 0, {}, "Invalid close reason; must be UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        open();
        feed(serverFrame(frameStart(Opcode::Close), c.payload));
        // An empty failure text marks the cases that must end in a regular close.
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(recorder.close);
            EXPECT_EQ(recorder.close->first, c.code);
            EXPECT_EQ(recorder.close->second, c.reason);
            // Qt compares a null and an empty string as equal, so the null state needs its own
            // check: a close without a reason reports a null string.
            EXPECT_EQ(recorder.close->second.isNull(), c.reason.isNull());
        } else {
            ASSERT_TRUE(recorder.failure);
            EXPECT_EQ(recorder.failure->code, CloseCode::ProtocolError);
            EXPECT_EQ(recorder.failure->description, c.failure);
        }
    }
}

TEST_F(DriverTest, ProtocolErrors) {
    const struct {
        QByteArray bytes;
        const char* description;
    } cases[] = {
        {serverFrame(frameStart(Opcode::Text), "hi", true), "Frames must never be masked from server"},
        {serverFrame(Fin | 0x3, "x"), "Invalid opcode"},
        {serverFrame(frameStart(Opcode::Text, Fin | Rsv2), "x"),
         "Data frames must never use rsv2 or rsv3 bits"},
        {serverFrame(frameStart(Opcode::Text, Fin | Rsv1), "x"),
         "Data frames must only use rsv1 bit if permessage-deflate extension is on"},
        {serverFrame(frameStart(Opcode::Continuation), "x"),
         "Data continuation frames must follow an initial data frame"},
        {serverFrame(frameStart(Opcode::Text, 0), "a") + serverFrame(frameStart(Opcode::Binary), "b"),
         "Data frames must not follow an initial data frame unless continuations"},
        {serverFrame(frameStart(Opcode::Ping, 0), "p"), "Control frames must be final"},
        {serverFrame(frameStart(Opcode::Ping, Fin | Rsv1), "p"), "Control frames must not use reserved bits"},
        {serverFrame(frameStart(Opcode::Ping), QByteArray(126, 'p')), "Control frames payload must < 126"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        recorder = Recorder();
        // Opened without compression, which makes rsv1 an error here; once compression is agreed,
        // that bit marks a compressed message.
        open();
        feed(c.bytes);
        ASSERT_TRUE(recorder.failure);
        EXPECT_EQ(recorder.failure->code, CloseCode::ProtocolError);
        EXPECT_EQ(recorder.failure->description, c.description);
        // Holds for the fragment case too: its first frame is valid by itself, but the message is
        // never completed.
        EXPECT_TRUE(recorder.messages.isEmpty());
    }
}

TEST_F(DriverTest, FragmentedTextAndPingsBetweenFragments) {
    open();
    const QByteArray text = QString::fromUtf8("né").toUtf8(); // 6e c3 a9
    // The first fragment ends after c3, in the middle of the last character, so UTF-8 can be
    // judged only across fragments. A control frame may come between them and must leave the
    // unfinished message as it is.
    feed(serverFrame(frameStart(Opcode::Text, 0), text.left(2)) +
         serverFrame(frameStart(Opcode::Ping), "ping") +
         serverFrame(frameStart(Opcode::Continuation), text.mid(2)));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(std::get<QString>(recorder.messages.first()), QString::fromUtf8("né"));
    EXPECT_EQ(recorder.pings, QList<QByteArray>{"ping"});

    // The same two bytes now form a whole message, and a character still unfinished at its end is
    // an error.
    feed(serverFrame(frameStart(Opcode::Text), text.left(2)));
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code, CloseCode::InvalidUTF8);
    EXPECT_EQ(recorder.failure->description, "Invalid UTF-8");
}

TEST_F(DriverTest, InvalidUtf8IsCaughtInEveryFrame) {
    // In order: a lead byte without its continuation, the surrogate U+D800, an overlong form of
    // the slash, and U+110000, one past the last code point.
    const QByteArray cases[] = {QByteArray::fromHex("c328"), QByteArray::fromHex("eda080"),
                                QByteArray::fromHex("c0af"), QByteArray::fromHex("f4908080")};
    for (const QByteArray& bytes : cases) {
        recorder = Recorder();
        open();
        // The first fragment is valid, so a check of the opening frame alone would miss the bad
        // bytes.
        feed(serverFrame(frameStart(Opcode::Text, 0), "ok") +
             serverFrame(frameStart(Opcode::Continuation), bytes));
        ASSERT_TRUE(recorder.failure) << bytes.toHex().constData();
        EXPECT_EQ(recorder.failure->code, CloseCode::InvalidUTF8);
    }
}

TEST_F(DriverTest, CompressedMessagesWithAndWithoutContextTakeover) {
    const QByteArray first(3000, 'q');
    const QByteArray second = first + "tail";
    for (bool takeover : {true, false}) {
        SCOPED_TRACE(takeover);
        recorder = Recorder();
        open(takeover ? "permessage-deflate" : "permessage-deflate; server_no_context_takeover");
        Compressor shared;
        QByteArray bytes = serverFrame(frameStart(Opcode::Binary, Fin | Rsv1), shared.compress(first));
        // With takeover the second message continues the first one's stream and can refer back to
        // its data, so the driver has to keep its inflate state between messages. Without it the
        // message starts a new stream, and the driver has to start anew as well.
        Compressor fresh;
        bytes +=
            serverFrame(frameStart(Opcode::Binary, Fin | Rsv1), (takeover ? shared : fresh).compress(second));
        // Several reads, split inside frames.
        QByteArray pending;
        for (qsizetype at = 0; at < bytes.size(); at += 7) {
            pending += bytes.mid(at, 7);
            pending.remove(0, feed(pending));
        }
        // Nothing may be left over: at the end of the last frame the driver has taken each byte.
        EXPECT_TRUE(pending.isEmpty());
        ASSERT_EQ(recorder.messages.size(), 2);
        EXPECT_EQ(std::get<QByteArray>(recorder.messages[0]), first);
        EXPECT_EQ(std::get<QByteArray>(recorder.messages[1]), second);
    }
}

TEST_F(DriverTest, CompressedMessageSplitOverTwoFrames) {
    open("permessage-deflate");
    Compressor compressor;
    const QByteArray text = QString::fromUtf8("héllo wörld ").repeated(50).toUtf8();
    const QByteArray compressed = compressor.compress(text);
    // Rsv1 stands on the first frame alone and holds for the whole message, so the continuation's
    // payload is inflated although its own bit is clear. The cut after 10 bytes falls inside the
    // deflate stream.
    feed(serverFrame(frameStart(Opcode::Text, Rsv1), compressed.left(10)) +
         serverFrame(frameStart(Opcode::Continuation), compressed.mid(10)));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(std::get<QString>(recorder.messages.first()).toUtf8(), text);
}

TEST_F(DriverTest, OversizedFramesAndDeflateBombsCloseWith1009) {
    open("permessage-deflate");
    driver->setMaxMessageLength(1 << 20);
    // 82 is a final binary frame and 7f is 127 without a mask, so eight bytes of length follow.
    QByteArray header = QByteArray::fromHex("827f");
    header += QByteArray::fromHex("0000000100000000"); // 4 GiB announced
    // No payload is sent: the announced length alone has to be enough for the failure, before
    // anything is buffered.
    feed(header);
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code, CloseCode::MessageTooBig);
    EXPECT_EQ(recorder.failure->description, "Message Too Big");

    recorder = Recorder();
    open("permessage-deflate");
    // The limit belongs to the driver, and open has just built a new one.
    driver->setMaxMessageLength(1 << 20);
    Compressor compressor;
    const QByteArray bomb = compressor.compress(QByteArray(16 << 20, '\0')); // about 16 KiB
    // The frame itself is within the limit of 1048576 bytes, so the failure can come only from its
    // inflated size, 16777216 bytes.
    ASSERT_LT(bomb.size(), 1 << 20);
    feed(serverFrame(frameStart(Opcode::Binary, Fin | Rsv1), bomb));
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code, CloseCode::MessageTooBig);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(DriverTest, DataSentBeforeTheHandshakeFailsTheDriver) {
    makeDriver();
    // Removes the handshake request, so that the last check sees only what sendBinary may have
    // written.
    recorder.writes.clear();
    driver->sendBinary("early");
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code, ErrorCode::Unknown);
    EXPECT_TRUE(recorder.writes.isEmpty());
}
