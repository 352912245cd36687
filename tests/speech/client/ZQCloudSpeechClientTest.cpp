/*
 * Runs the speech client over real WebSocket connections to a local scoring service and checks
 * what its delegate is told. A session object wires a recording delegate to a client and connects
 * at once; the tests then wait for the recorder to fill and inspect it. Different paths on the
 * service provoke text frames, a close, a refusal, silence and unverifiable packages. The final
 * test needs no connection and checks how socket errors are translated into speech error codes.
 */
#include "speech/client/ZQCloudSpeechClient.h"
#include "ScoringServicePeer.h"
#include "TestSupport.h"
#include "platform/threading/ZQMainThread.h"
#include "speech/packages/ZQCloudFlatBuffers.h"

#include <QAbstractSocket>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// Keeps what the client reports, in order of arrival within each kind. Every callback also checks
// its thread, so one delivery off the main thread is enough to raise the flag for good.
struct Recorder : ZQCloudSpeechClientDelegate {
    int connected = 0;
    QStringList disconnects;
    // An empty entry is a result too: it stands for a package that arrived but could not be
    // verified.
    QList<std::optional<QVariantMap>> results;
    QList<ZQCloudSpeechError> failures;
    bool offMainThread = false;

    void clientDidConnected(ZQCloudSpeechClient&) override {
        offMainThread |= !ZQMainThread::isMainThread();
        ++connected;
    }
    void clientDidDisconnected(ZQCloudSpeechClient&, const QString& message) override {
        offMainThread |= !ZQMainThread::isMainThread();
        disconnects.append(message);
    }
    void clientDidReceiveResult(ZQCloudSpeechClient&, const std::optional<QVariantMap>& result) override {
        offMainThread |= !ZQMainThread::isMainThread();
        results.append(result);
    }
    void clientDidFailWithError(ZQCloudSpeechClient&, const ZQCloudSpeechError& error) override {
        offMainThread |= !ZQMainThread::isMainThread();
        failures.append(error);
    }
    // Results do not count as an end. Waits combine this with the condition they hope for, so that
    // a failed connection stops them early instead of running into the timeout.
    bool ended() const { return !disconnects.isEmpty() || !failures.isEmpty(); }
};

// Connecting comes last in the constructor, so the timeout and the delegate are in place when the
// attempt begins. The client is declared after the recorder and is destroyed before it.
struct Session {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<ZQCloudSpeechClient> client;

    explicit Session(const QString& base, double timeout = 5) {
        client = ZQCloudSpeechClient::clientWithURLString(base);
        client->setTimeoutInterval(timeout);
        client->setDelegate(recorder);
        client->connect();
    }
};

TEST(ZQCloudSpeechClient, PackagesReachTheServiceAndItsRepliesBecomeResults) {
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    Session session(peer.base());
    ASSERT_TRUE(waitFor([&] { return session.recorder->connected > 0 || session.recorder->ended(); }));
    ASSERT_EQ(session.recorder->connected, 1);
    EXPECT_TRUE(session.client->isConnected());

    // The first package carries the parameters. The service's reply echoes them with the headers,
    // which shows that the app id and the track id survived the encoding.
    session.client->sendData(
        ZQCloudFlatBuffers::binaryWithDictionary({{"refText", "a b"}, {"rank", "100"}}, "app-1", "42|abc"));
    ASSERT_TRUE(waitFor([&] { return !session.recorder->results.isEmpty(); }));
    const std::optional<QVariantMap> init = session.recorder->results.first();
    ASSERT_TRUE(init);
    EXPECT_EQ(init->value("code"), QVariant("10000"));
    EXPECT_EQ(init->value("message"), QVariant("success"));
    const QVariantMap data = init->value("data").toMap();
    EXPECT_EQ(data.value("last"), QVariant(false));
    EXPECT_EQ(data.value("params").toMap(), (QVariantMap{{"refText", "a b"}, {"rank", "100"}}));
    EXPECT_EQ(data.value("headers").toMap().value("method"), QVariant("init"));
    EXPECT_EQ(data.value("headers").toMap().value("appId"), QVariant("app-1"));
    EXPECT_EQ(data.value("headers").toMap().value("magicNumber"), QVariant("42|abc"));

    // Audio goes out in two packages, 3200 bytes and then an empty one flagged as last. The second
    // result reports all 3200 bytes and the last flag, so the package without audio is what closes
    // the request.
    session.client->sendData(
        ZQCloudFlatBuffers::binaryWithData(QByteArray(3200, 'a'), "app-1", "42|abc", false));
    session.client->sendData(ZQCloudFlatBuffers::binaryWithData(QByteArray(), "app-1", "42|abc", true));
    ASSERT_TRUE(waitFor([&] { return session.recorder->results.size() >= 2; }));
    const QVariantMap last = session.recorder->results.at(1)->value("data").toMap();
    EXPECT_EQ(last.value("last"), QVariant(true));
    EXPECT_EQ(last.value("audioBytes").toInt(), 3200);
    EXPECT_FALSE(session.recorder->offMainThread);

    // One package of parameters and two of audio make three.
    const QList<QJsonObject> packages = peer.entriesWith("package", 3);
    ASSERT_EQ(packages.size(), 3);
    EXPECT_TRUE(packages.first().value("compressed").toBool()) << "permessage-deflate is negotiated";
}

TEST(ZQCloudSpeechClient, ConnectWhileConnectingOrOpenMakesNoSecondSocket) {
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    Session session(peer.base());
    // The socket exists as soon as connect() has returned, before the connection is open, so its
    // address can be compared across later calls.
    ZQCloudWebSocket* first = session.client->webSocket();
    session.client->connect();
    EXPECT_EQ(session.client->webSocket(), first);
    ASSERT_TRUE(waitFor([&] { return session.recorder->connected == 1; }));
    // On an open socket the delegate is told again from within connect(), which is why the count
    // is checked without waiting.
    session.client->connect();
    EXPECT_EQ(session.recorder->connected, 2) << "an open socket is reported at once";
    EXPECT_EQ(session.client->webSocket(), first);
    // A span in which no second socket may open.
    QTest::qWait(100);
    EXPECT_EQ(peer.entriesWith("websocket").size(), 1);
}

TEST(ZQCloudSpeechClient, SendingBeforeConnectingDoesNothing) {
    // Built without the session helper, whose constructor would connect. There is no socket before
    // connect(), and data sent at this point is dropped rather than queued in a new one.
    auto client = ZQCloudSpeechClient::clientWithURLString(QStringLiteral("http://127.0.0.1:9"));
    client->sendData("bytes");
    EXPECT_EQ(client->webSocket(), nullptr);
    EXPECT_FALSE(client->isConnected());
}

TEST(ZQCloudSpeechClient, TheServicesMisbehaviourBecomesSpeechErrors) {
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    {
        // A text frame is reported as a failure that quotes the text, and it yields no result.
        Session text(peer.base("/text"));
        ASSERT_TRUE(waitFor([&] { return !text.recorder->failures.isEmpty(); }));
        EXPECT_EQ(text.recorder->failures.first().code, QStringLiteral("1200"));
        EXPECT_EQ(text.recorder->failures.first().message,
                  QStringLiteral("Websocket receive data is not NSData: hello"));
        EXPECT_TRUE(text.recorder->results.isEmpty());
    }
    {
        // A close by the service arrives as a disconnect whose message carries the close code and
        // reason, not as a speech error.
        Session bye(peer.base("/bye"));
        ASSERT_TRUE(waitFor([&] { return bye.recorder->ended(); }));
        EXPECT_EQ(bye.recorder->disconnects, QStringList{QStringLiteral("Socket关闭 code:1001 reason:bye")});
    }
    {
        Session forbidden(peer.base("/forbidden"));
        ASSERT_TRUE(waitFor([&] { return forbidden.recorder->ended(); }));
        ASSERT_EQ(forbidden.recorder->failures.size(), 1);
        EXPECT_EQ(forbidden.recorder->failures.first().code, QStringLiteral("1106"));
        // Only the start of the message is compared; the reason after it is left open and printed
        // if the check fails.
        EXPECT_TRUE(
            forbidden.recorder->failures.first().message.startsWith("Websocket error with code:2 reason:"))
            << forbidden.recorder->failures.first().message.toStdString();
    }
    {
        // An unreadable binary package is passed on as an empty result, unlike the text frame
        // above, which is a failure.
        Session garbage(peer.base("/garbage"));
        ASSERT_TRUE(waitFor([&] { return !garbage.recorder->results.isEmpty(); }));
        EXPECT_EQ(garbage.recorder->results.first(), std::nullopt) << "a package that fails verification";
    }
}

TEST(ZQCloudSpeechClient, ASilentServiceTimesOut) {
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    // The client gives up after 0.5 s while the test waits up to 5 s, so a slow machine does not
    // fail it.
    Session silent(peer.base("/silent"), 0.5);
    ASSERT_TRUE(waitFor([&] { return silent.recorder->ended(); }, 5000));
    ASSERT_EQ(silent.recorder->failures.size(), 1);
    EXPECT_EQ(silent.recorder->failures.first().code, QStringLiteral("1105"));
    EXPECT_EQ(silent.recorder->failures.first().message, QStringLiteral("Websocket timeout"));
}

TEST(ZQCloudSpeechClient, AnUnusableBaseAddressFailsLaterWith1106) {
    // The addresses fail at different stages: the first four have no text, no scheme, the wrong
    // scheme or no host, while the last is well formed but uses the reserved .test domain, which
    // does not resolve.
    for (const QString& base : {QString(), QStringLiteral("not a url"), QStringLiteral("ftp://speech.test"),
                                QStringLiteral("http://"), QStringLiteral("http://speech.test")}) {
        Session session(base);
        // The session has already called connect() by now, so an error reported from inside that
        // call would show up here. Callers can count on hearing of it afterwards.
        EXPECT_TRUE(session.recorder->failures.isEmpty()) << "not within connect()";
        ASSERT_TRUE(waitFor([&] { return session.recorder->ended(); }, 5000)) << base.toStdString();
        ASSERT_EQ(session.recorder->failures.size(), 1);
        EXPECT_EQ(session.recorder->failures.first().code, QStringLiteral("1106")) << base.toStdString();
        EXPECT_EQ(session.recorder->connected, 0);
    }
}

TEST(ZQCloudSpeechClient, SocketErrorsMapToSpeechCodes) {
    struct Case {
        QString domain;
        qint64 code;
        QString speechCode;
        QString message;
    };
    const QString own = QString::fromLatin1(ZQCloudWebSocketError::Domain);
    const QString socket = QStringLiteral("QAbstractSocketErrorDomain");
    // Domain and code decide together. A network error from the socket's domain gives 1104 with
    // the fixed text "Websocket 50 error", while the number 50 in the client's own domain falls
    // through to 1106. An empty domain also ends in that general case, with the code and reason
    // put into the message.
    for (const Case& c : {
             Case{own, ZQCloudWebSocketErrorCode::TimedOut, "1105", "Websocket timeout"},
             Case{socket, QAbstractSocket::NetworkError, "1104", "Websocket 50 error"},
             Case{socket, QAbstractSocket::RemoteHostClosedError, "1106",
                  "Websocket error with code:1 reason:x"},
             Case{own, 50, "1106", "Websocket error with code:50 reason:x"},
             Case{QString(), 0, "1106", "Websocket error with code:0 reason:x"},
         }) {
        const ZQCloudSpeechError error =
            ZQCloudSpeechClient::errorForSocketError({c.domain, c.code, QStringLiteral("x"), {}});
        EXPECT_EQ(error.code, c.speechCode) << c.domain.toStdString() << ' ' << c.code;
        EXPECT_EQ(error.message, c.message);
    }
}

} // namespace
