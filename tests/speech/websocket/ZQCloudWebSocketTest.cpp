/*
 * Runs the socket class against a local Node server over real connections and checks what reaches
 * its delegate. A Connection opens its socket in the constructor and records the callbacks, and
 * the tests wait for a recorded event with waitFor. The tests of the fixture share one server
 * process, whose list of closes keeps growing, so a test that checks it notes the count first and
 * then waits for one more. The TLS test starts a server of its own with a certificate made on the
 * spot.
 */
#include "speech/websocket/ZQCloudWebSocket.h"
#include "ManualTimerSource.h"
#include "NodeWsPeer.h"
#include "TestSupport.h"
#include "platform/threading/ZQMainThread.h"
#include "speech/websocket/ZQCloudWebSocketCodes.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using TestSupport::waitFor;
namespace CloseCode = ZQCloudWebSocketCloseCode;
namespace ErrorCode = ZQCloudWebSocketErrorCode;

namespace {

// Records the socket's callbacks. Each of them runs check first, which sets offMainThread once a
// call comes on another thread and never clears it, so one look at the end covers the whole
// connection.
struct CloudWebSocketRecorder : ZQCloudWebSocketDelegate {
    int opened = 0;
    QList<ZQCloudWebSocketMessage> messages;
    std::optional<ZQCloudWebSocketError> failure;
    struct Close {
        qint64 code;
        QString reason;
        bool wasClean;
    };
    std::optional<Close> close;
    bool offMainThread = false;

    void check() { offMainThread |= !ZQMainThread::isMainThread(); }
    void webSocketDidOpen(ZQCloudWebSocket&) override {
        check();
        ++opened;
    }
    void webSocketDidFailWithError(ZQCloudWebSocket&, const ZQCloudWebSocketError& error) override {
        check();
        failure = error;
    }
    void webSocketDidReceiveMessage(ZQCloudWebSocket&, const ZQCloudWebSocketMessage& message) override {
        check();
        messages.append(message);
    }
    void webSocketDidCloseWithCode(ZQCloudWebSocket&, qint64 code, const QString& reason,
                                   bool wasClean) override {
        check();
        close = Close{code, reason, wasClean};
    }
    // A connection ends in either a failure or a close, so waits that look for one outcome alone
    // would run into their time-out on the other.
    bool ended() const { return failure || close; }
};

// Opens a socket on construction and holds it with its recorder. Members are destroyed in reverse
// order, so the socket goes first and this reference to the recorder lasts until then.
struct Connection {
    std::shared_ptr<CloudWebSocketRecorder> recorder = std::make_shared<CloudWebSocketRecorder>();
    std::unique_ptr<ZQCloudWebSocket> socket;

    explicit Connection(const QString& url, double timeout = 5, qint64 maxLength = 0,
                        std::optional<QSslConfiguration> ssl = std::nullopt,
                        ZQTimerSource* timers = nullptr) {
        ZQCloudWebSocketRequest request;
        request.url = QUrl(url);
        request.timeoutInterval = timeout;
        // Tests that move the time by hand pass their own timer source; the others take the socket
        // from the factory.
        socket = timers ? std::make_unique<ZQCloudWebSocket>(request, nullptr, *timers)
                        : ZQCloudWebSocket::clientSocketWithRequest(request);
        socket->setDelegate(recorder);
        // 0 leaves the socket's own limit in place.
        if (maxLength > 0)
            socket->setMaxMessageLength(maxLength);
        if (ssl)
            socket->setSslConfiguration(*ssl);
        // Comes last, so that the delegate, the limit and the TLS settings are in place before the
        // connection starts.
        socket->open();
    }
    bool waitOpen() {
        // An early end stops the wait at once, and the second condition then makes the result
        // false. A socket that opened and has already closed again still counts as opened.
        return waitFor([this] { return recorder->opened > 0 || recorder->ended(); }) && recorder->opened;
    }
    bool waitEnd() {
        return waitFor([this] { return recorder->ended(); });
    }
};

// Gives exactly length bytes of valid UTF-8. A cut character would become a replacement character
// in the conversion to QString and no longer have the length asked for. For 8 the text is first
// cut to "word 0 " and a lone c3; the c3 is dropped and an x fills the gap, which gives "word 0
// x".
QByteArray textPayload(int length) {
    QByteArray text;
    for (int i = 0; text.size() < length; ++i)
        text += "word " + QByteArray::number(i % 97) + QString::fromUtf8(" é ").toUtf8();
    text.truncate(length);
    // Never cut a two-byte character in half.
    while (!text.isEmpty() && (quint8(text.back()) & 0xc0) == 0xc0)
        text.chop(1);
    return text.leftJustified(length, 'x', true);
}

// A sine with a period of 64 bytes: it is 0 at index 0 and 100 at index 16, so it fits a signed
// byte. The repetition lets it compress well, which the byte count of the echo test relies on.
QByteArray pcmPayload(int length) {
    QByteArray pcm(length, '\0');
    for (int i = 0; i < length; ++i)
        pcm[i] = char(int(100 * std::sin(i * 2 * M_PI / 64)));
    return pcm;
}

} // namespace

class WebSocketConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = new NodeWsPeer(); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test waits on a server that
    // is not there.
    void SetUp() override { ASSERT_TRUE(peer->isRunning()) << "node-ws test server did not start"; }
    static NodeWsPeer* peer;
};
NodeWsPeer* WebSocketConnection::peer = nullptr;

TEST_F(WebSocketConnection, EchoesEveryLengthForEachCompressionSetting) {
    // The client's window starts at 9 bits here because 8 is refused, as the next test shows.
    const QStringList settings = {
        "",
        "deflate=1",
        "deflate=1&snct=1&cnct=1",
        "deflate=1&smwb=8&cmwb=9",
        "deflate=1&smwb=9&cmwb=10",
        "deflate=1&smwb=10&cmwb=11",
        "deflate=1&smwb=11&cmwb=12",
        "deflate=1&smwb=12&cmwb=13",
        "deflate=1&smwb=13&cmwb=14",
        "deflate=1&smwb=14&cmwb=15",
        "deflate=1&smwb=15&cmwb=15",
    };
    // Both sides of the changes from a 7-bit to a 16-bit and on to a 64-bit frame length, and the
    // empty message.
    const int lengths[] = {0, 125, 126, 65535, 65536, 200000};
    for (const QString& setting : settings) {
        SCOPED_TRACE(setting.toStdString());
        Connection connection(peer->url("/echo?" + setting));
        ASSERT_TRUE(connection.waitOpen());
        QList<ZQCloudWebSocketMessage> sent;
        qint64 total = 0;
        for (int length : lengths) {
            sent << QString::fromUtf8(textPayload(length)) << pcmPayload(length);
            // Each length goes out twice, as text and as binary; over all lengths that makes
            // 662644 bytes.
            total += 2 * length;
        }
        for (const ZQCloudWebSocketMessage& message : sent)
            connection.socket->send(message);
        // Also stops when the connection ends, so a failure shows up as a wrong count below
        // without the full wait.
        ASSERT_TRUE(waitFor([&] {
            return connection.recorder->messages.size() == sent.size() || connection.recorder->ended();
        }));
        ASSERT_EQ(connection.recorder->messages.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(connection.recorder->messages[i] == sent[i]) << "message " << i;

        // The server answers this text with its statistics as JSON instead of an echo, so it is
        // sent only after all echoes are in and its answer is the last message.
        connection.socket->send(QStringLiteral("__stats__"));
        ASSERT_TRUE(waitFor([&] { return connection.recorder->messages.size() == sent.size() + 1; }));
        const QJsonObject stats =
            QJsonDocument::fromJson(std::get<QString>(connection.recorder->messages.last()).toUtf8())
                .object();
        if (setting.isEmpty()) {
            EXPECT_TRUE(stats.value("params").isNull());
            // Frame headers and mask keys come on top of the payload, so plain traffic has to
            // exceed the total.
            EXPECT_GT(stats.value("bytesRead").toDouble(), double(total));
        } else {
            EXPECT_TRUE(stats.value("params").isObject());
            // A quarter of the total is 165661 bytes, far more than this repetitive data needs
            // when compressed, yet out of reach if the larger messages went out plain.
            EXPECT_LT(stats.value("bytesRead").toDouble(), double(total) / 4)
                << "our messages went out compressed";
        }
        EXPECT_FALSE(connection.recorder->offMainThread);
        connection.socket->close();
        ASSERT_TRUE(connection.waitEnd());
    }
}

TEST_F(WebSocketConnection, AnEightBitClientWindowFailsTheHandshake) {
    // zlib cannot raw-deflate with an 8-bit window and a larger one would break
    // the agreed limit.
    Connection connection(peer->url("/echo?deflate=1&cmwb=8"));
    ASSERT_TRUE(connection.waitEnd());
    ASSERT_TRUE(connection.recorder->failure);
    EXPECT_EQ(connection.recorder->failure->code, ErrorCode::HandshakeFailed);
    EXPECT_EQ(connection.recorder->failure->description, "permessage-deflate could not negotiate parameters");
    EXPECT_EQ(connection.recorder->opened, 0);
}

TEST_F(WebSocketConnection, ReportsThePeersCloseCodeAndAnswers1000) {
    const struct {
        QString query;
        qint64 code;
        QString reason;
    } cases[] = {
        {"?code=1000&reason=bye", CloseCode::Normal, "bye"},
        {"?code=1001&reason=going", CloseCode::GoingAway, "going"},
        {"?code=4001&reason=custom", 4001, "custom"},
        {"", CloseCode::NoStatusReceived, ""},
    };
    // With a count and a time of 0 this fetches the closes reported so far, which include those of
    // earlier tests.
    int seen = peer->closes(0, 0).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Connection connection(peer->url("/close" + c.query));
        ASSERT_TRUE(connection.waitEnd());
        ASSERT_TRUE(connection.recorder->close);
        EXPECT_FALSE(connection.recorder->failure);
        EXPECT_EQ(connection.recorder->close->code, c.code);
        EXPECT_EQ(connection.recorder->close->reason, c.reason);
        EXPECT_TRUE(connection.recorder->close->wasClean);
        // Raises the expected count by this case's one connection and waits for that many; an
        // extra or a missing record fails the next check.
        const QList<QJsonObject> closes = peer->closes(++seen);
        ASSERT_EQ(closes.size(), seen);
        // The client answers with 1000 whatever the server sent, even for 4001 or a close without
        // a code.
        EXPECT_EQ(closes.last().value("code").toInt(), CloseCode::Normal);
    }
}

TEST_F(WebSocketConnection, ClosingSendsANormalCloseFrame) {
    int seen = peer->closes(0, 0).size();
    Connection connection(peer->url("/echo"));
    ASSERT_TRUE(connection.waitOpen());
    connection.socket->close();
    ASSERT_TRUE(connection.waitEnd());
    ASSERT_TRUE(connection.recorder->close);
    EXPECT_EQ(connection.recorder->close->code, CloseCode::Normal);
    EXPECT_TRUE(connection.recorder->close->reason.isNull());
    // The close has been reported, but the state is still Closing here; the tests that end in a
    // failure expect Closed.
    EXPECT_EQ(connection.socket->readyState(), ZQCloudWebSocket::Closing);
    const QList<QJsonObject> closes = peer->closes(seen + 1);
    ASSERT_EQ(closes.size(), seen + 1);
    EXPECT_EQ(closes.last().value("code").toInt(), CloseCode::Normal);
    EXPECT_EQ(closes.last().value("reason").toString(), "");
}

TEST_F(WebSocketConnection, ClosingWhileConnectingSendsNoCloseFrame) {
    Connection connection(peer->url("/silent"), 0);
    // Follows directly on the opening, and this path never completes the handshake. With no close
    // codes exchanged, the delegate gets the code 0 and a null reason.
    connection.socket->close();
    ASSERT_TRUE(connection.waitEnd());
    ASSERT_TRUE(connection.recorder->close);
    EXPECT_EQ(connection.recorder->close->code, 0);
    EXPECT_TRUE(connection.recorder->close->reason.isNull());
    EXPECT_EQ(connection.recorder->opened, 0);
}

TEST_F(WebSocketConnection, AMaskedServerFrameClosesWith1002) {
    int seen = peer->closes(0, 0).size();
    Connection connection(peer->url("/masked"));
    ASSERT_TRUE(connection.waitEnd());
    // The driver reports a protocol error as a failure, but the socket passes it on as a close
    // with the same code and description, and the server receives that code in a close frame.
    // Invalid UTF-8, in the next test, stays a failure.
    ASSERT_TRUE(connection.recorder->close);
    EXPECT_FALSE(connection.recorder->failure);
    EXPECT_EQ(connection.recorder->close->code, CloseCode::ProtocolError);
    EXPECT_EQ(connection.recorder->close->reason, "Frames must never be masked from server");
    const QList<QJsonObject> closes = peer->closes(seen + 1);
    ASSERT_EQ(closes.size(), seen + 1);
    EXPECT_EQ(closes.last().value("code").toInt(), CloseCode::ProtocolError);
    EXPECT_TRUE(connection.recorder->messages.isEmpty());
}

TEST_F(WebSocketConnection, InvalidUtf8FailsWithoutACloseFrame) {
    int seen = peer->closes(0, 0).size();
    Connection connection(peer->url("/invalid-utf8"));
    ASSERT_TRUE(connection.waitEnd());
    ASSERT_TRUE(connection.recorder->failure);
    EXPECT_FALSE(connection.recorder->close);
    EXPECT_EQ(connection.recorder->failure->code, CloseCode::InvalidUTF8);
    EXPECT_EQ(connection.socket->readyState(), ZQCloudWebSocket::Closed);
    const QList<QJsonObject> closes = peer->closes(seen + 1);
    ASSERT_EQ(closes.size(), seen + 1);
    // 1006 never travels in a frame: the server's side records it when a connection ends without a
    // close frame.
    EXPECT_EQ(closes.last().value("code").toInt(), CloseCode::AbnormalClosure);
}

TEST_F(WebSocketConnection, PingsAreAnsweredAndADroppedConnectionFails) {
    Connection pinged(peer->url("/ping"));
    ASSERT_TRUE(waitFor([&] { return !pinged.recorder->messages.isEmpty() || pinged.recorder->ended(); }));
    ASSERT_EQ(pinged.recorder->messages.size(), 1);
    // The server turns the pong it receives into this text, so the message shows that the ping was
    // answered with its own payload.
    EXPECT_EQ(std::get<QString>(pinged.recorder->messages.first()), "pong:x");
    // Our own ping's pong reaches its handler on the main thread.
    std::optional<QByteArray> pong;
    bool onMainThread = false;
    pinged.socket->ping("abc", [&](const QByteArray& data) {
        pong = data;
        onMainThread = ZQMainThread::isMainThread();
    });
    // The handler writes to local variables by reference, so the test waits for it before it goes
    // on.
    ASSERT_TRUE(waitFor([&] { return pong.has_value(); }));
    EXPECT_EQ(*pong, "abc");
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(pinged.socket->remoteHost(), QStringLiteral("127.0.0.1:%1").arg(peer->port()));

    Connection dropped(peer->url("/drop"));
    ASSERT_TRUE(dropped.waitEnd());
    // The connection is lost after a complete handshake, so there is one opening, and then a
    // failure instead of a close, as no close frame came.
    EXPECT_EQ(dropped.recorder->opened, 1);
    ASSERT_TRUE(dropped.recorder->failure);
    EXPECT_EQ(dropped.recorder->failure->code, ErrorCode::StreamFailed);
    EXPECT_EQ(dropped.recorder->failure->description, "Input stream end encountered");
    EXPECT_EQ(dropped.socket->readyState(), ZQCloudWebSocket::Closed);
}

TEST_F(WebSocketConnection, PausedInputHoldsMessagesUntilResumed) {
    Connection connection(peer->url("/echo"));
    ASSERT_TRUE(connection.waitOpen());
    connection.socket->setInputPaused(true);
    EXPECT_TRUE(connection.socket->isInputPaused());
    connection.socket->send(QByteArray("held"));
    // A span in which the paused socket may take nothing.
    QTest::qWait(300);
    EXPECT_TRUE(connection.recorder->messages.isEmpty());
    connection.socket->setInputPaused(false);
    // The arrival after resuming shows that the message was held back and not lost.
    ASSERT_TRUE(waitFor([&] { return !connection.recorder->messages.isEmpty(); }));
    EXPECT_TRUE(connection.recorder->messages.first() == ZQCloudWebSocketMessage(QByteArray("held")));
}

TEST_F(WebSocketConnection, OversizedMessagesCloseWith1009) {
    // 8388608 bytes are 8 MiB and 2097152 are 2 MiB, both above the limit of 1048576 set below.
    // The compressed one can be small on the wire, so there the inflated size has to count.
    const QString cases[] = {"/big?size=8388608&deflate=1", "/big?size=2097152"};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        Connection connection(peer->url(path), 5, 1 << 20);
        ASSERT_TRUE(connection.waitEnd());
        ASSERT_TRUE(connection.recorder->close);
        EXPECT_EQ(connection.recorder->close->code, CloseCode::MessageTooBig);
        EXPECT_TRUE(connection.recorder->messages.isEmpty());
    }
}

TEST_F(WebSocketConnection, HandshakeRefusalAndTimeOutFail) {
    Connection refused(peer->url("/forbidden"));
    ASSERT_TRUE(refused.waitEnd());
    ASSERT_TRUE(refused.recorder->failure);
    EXPECT_EQ(refused.recorder->failure->code, ErrorCode::HandshakeFailed);
    EXPECT_EQ(refused.recorder->failure->description, "Handshake failed: 403 Forbidden");
    EXPECT_EQ(refused.recorder->failure->info.value("HTTPStatus").toInt(), 403);

    // Declared before the sockets that use it, so it is destroyed after them.
    ManualTimerSource timers;
    Connection silent(peer->url("/silent"), 0.3, 0, std::nullopt, &timers);
    // Time may move only once the time-out is registered; an earlier advance would not count
    // towards its 300 ms.
    ASSERT_TRUE(waitFor([&] { return timers.pending() == 1; })) << "the opening's time-out runs";
    timers.advance(299);
    // Lets queued callbacks run first, so that a time-out fired too early would be seen. At 299 ms
    // nothing may have happened, and the one millisecond after that completes the 0.3 seconds.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_FALSE(silent.recorder->ended());
    timers.advance(1);
    ASSERT_TRUE(silent.waitEnd());
    ASSERT_TRUE(silent.recorder->failure);
    EXPECT_EQ(silent.recorder->failure->code, ErrorCode::TimedOut);
    EXPECT_EQ(silent.recorder->failure->description, "Timed out.");
    EXPECT_EQ(silent.socket->readyState(), ZQCloudWebSocket::Closed);

    // The time-out does nothing once the socket is open.
    Connection open(peer->url("/echo"), 0.3, 0, std::nullopt, &timers);
    ASSERT_TRUE(open.waitOpen());
    // Well past the 300 ms, so a time-out still running would fire now.
    timers.advance(500);
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_FALSE(open.recorder->ended());
    EXPECT_EQ(open.socket->readyState(), ZQCloudWebSocket::Open);
}

TEST_F(WebSocketConnection, PlainWsIsOnlyAllowedToLoopbackHosts) {
    // The address is from a range reserved for documentation, so no real host is meant. The wait
    // of 1 second is shorter than the 5-second time-out, so an attempt that merely times out
    // cannot pass.
    Connection remote("ws://192.0.2.1:9/iscp/api/chivox/v2", 5);
    ASSERT_TRUE(waitFor([&] { return remote.recorder->ended(); }, 1000));
    ASSERT_TRUE(remote.recorder->failure);
    EXPECT_EQ(remote.recorder->failure->code, ErrorCode::Unknown);

    // The whole 127 block counts as loopback and the case of the name does not matter, but a name
    // that only begins with localhost, or a private network address, is refused.
    const struct {
        const char* host;
        bool loopback;
    } hosts[] = {{"127.0.0.1", true},  {"127.8.9.10", true},         {"::1", true},      {"LocalHost", true},
                 {"192.0.2.1", false}, {"localhost.example", false}, {"10.0.0.1", false}};
    for (const auto& h : hosts)
        EXPECT_EQ(ZQCloudWebSocket::isLoopbackHost(h.host), h.loopback) << h.host;

    // Without a port in the URL the scheme decides, 443 for the secure ones and 80 for the others;
    // a port in the URL wins.
    const struct {
        const char* url;
        quint16 port;
    } ports[] = {{"wss://a.example/x", 443},
                 {"https://a.example/x", 443},
                 {"ws://a.example/x", 80},
                 {"http://a.example/x", 80},
                 {"wss://a.example:8443/x", 8443}};
    for (const auto& p : ports)
        EXPECT_EQ(ZQCloudWebSocket::portForUrl(QUrl(p.url)), p.port) << p.url;
}

TEST(WebSocketTls, ConnectsWithATrustedAuthorityOnlyAndChecksCertificates) {
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem");
    const QString cert = dir.filePath("cert.pem");
    QProcess openssl;
    // Makes a self-signed certificate and an unencrypted key, so the server can load it without a
    // passphrase. The client connects by IP address and the host check compares against the
    // alternative names, so the address has to be listed there.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    NodeWsPeer peer(QJsonObject{{"tls", QJsonObject{{"key", key}, {"cert", cert}}}});
    ASSERT_TRUE(peer.isRunning());

    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // A self-signed certificate is its own authority, so adding it to the list is enough. The
    // change is made to a copy of the default configuration and reaches only the connection given
    // it.
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    Connection trusted(peer.url("/echo?deflate=1", "wss"), 5, 0, trusting);
    ASSERT_TRUE(trusted.waitOpen());
    trusted.socket->send(pcmPayload(10240));
    ASSERT_TRUE(waitFor([&] { return !trusted.recorder->messages.isEmpty(); }));
    EXPECT_TRUE(trusted.recorder->messages.first() == ZQCloudWebSocketMessage(pcmPayload(10240)));

    // The same server without the added authority: its certificate leads to none that is known, so
    // the TLS handshake must fail before any WebSocket opening.
    Connection untrusted(peer.url("/echo", "wss"));
    ASSERT_TRUE(untrusted.waitEnd());
    ASSERT_TRUE(untrusted.recorder->failure);
    EXPECT_EQ(untrusted.recorder->opened, 0);
    // Qt's own socket error is passed on as the code here, not one from ErrorCode.
    EXPECT_EQ(untrusted.recorder->failure->code, QAbstractSocket::SslHandshakeFailedError);
}
