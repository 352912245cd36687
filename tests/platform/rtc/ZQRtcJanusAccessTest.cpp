// Who may enter a lesson through Janus and what is told of it: the lesson's
// own pass is what Janus is shown, the rooms the engines make are not listed,
// the two faces' rooms of one number never meet, no log line holds a pass,
// and an outage is logged once however long it lasts.
#include "JanusLessonKit.h"
#include "JanusServer.h"
#include "LogCapture.h"
#include "ZQJanusTransport.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/tencent/ZQTRTCCloud.h"
#include "platform/settings/ZQSettings.h"

#include <QDateTime>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace JanusLessonKit;

// Every log line of the process while the object lives, passed on as well.
class LogLines {
public:
    QStringList all() const { return m_capture.texts(); }
    QStringList containing(const QString& text) const { return all().filter(text); }

private:
    TestSupport::LogCapture m_capture{TestSupport::LogCapture::Pass::On};
};

// A token that Janus's token_auth_secret admits, made with Python's hmac as
// Janus's own documentation describes it: "expiry,realm,plugins:signature".
QString signedToken(const QString& secret, qint64 expiry, const QStringList& plugins) {
    static const char kSign[] = R"(
import base64, hashlib, hmac, sys
data = ",".join([sys.argv[2], "janus"] + sys.argv[3:])
print(data + ":" + base64.b64encode(hmac.new(sys.argv[1].encode(), data.encode(), hashlib.sha1).digest()).decode())
)";
    QProcess python;
    python.start("python3", QStringList{"-c", kSign, secret, QString::number(expiry)} + plugins);
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// What the Agora-style face reports of the others, off the main thread.
class FaceUsers : public ZQAgoraRtcEngineDelegate {
public:
    void didJoinChannel(const QString&, quint64, qint64) override {
        QMutexLocker locker(&m_mutex);
        m_in = true;
    }
    void didJoinedOfUid(quint64 uid, qint64) override {
        QMutexLocker locker(&m_mutex);
        m_joined.insert(uid);
    }
    bool waitForOwnJoin() const {
        return TestSupport::waitFor(
            [&] {
                QMutexLocker locker(&m_mutex);
                return m_in;
            },
            20000);
    }
    bool waitFor(quint64 uid) const {
        return TestSupport::waitFor(
            [&] {
                QMutexLocker locker(&m_mutex);
                return m_joined.contains(uid);
            },
            20000);
    }
    QSet<quint64> joined() const {
        QMutexLocker locker(&m_mutex);
        return m_joined;
    }

private:
    mutable QMutex m_mutex;
    bool m_in = false;
    QSet<quint64> m_joined;
};

// What the Tencent-style face reports, in order.
class RoomEvents : public ZQTRTCCloudDelegate {
public:
    void onEnterRoom(qint64 result) override {
        add(result > 0 ? QStringLiteral("entered") : QStringLiteral("enter %1").arg(result));
    }
    void onRemoteUserEnterRoom(const QString& userId) override { add("user entered " + userId); }
    QStringList all() const {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    bool waitFor(const QString& event) const {
        return TestSupport::waitFor([&] { return all().contains(event); }, 20000);
    }

private:
    void add(const QString& event) {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }
    mutable QMutex m_mutex;
    QStringList m_events;
};

struct EndAgoraFace {
    ZQRtcSharedEngines& engines;
    ~EndAgoraFace() { engines.destroyAgoraEngine(); }
};

const QString kVideoRoom = QStringLiteral("janus.plugin.videoroom");

// A reverse proxy in front of a Janus that restarts answers the event poll
// with 502. What the engine logs of it names the status, never a pass: the
// build's token or the lesson's own, both of which ride in the poll's query.
TEST(RtcJanusAccess, NoLogLineHoldsAPassWhenThePollFails) {
    static const char kProxy[] = R"(
import json, sys, http.server
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        answer = {"janus": "ack", "transaction": request.get("transaction")}
        if request.get("janus") == "create":
            answer = {"janus": "success", "transaction": request.get("transaction"), "data": {"id": 4242}}
        body = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        self.send_error(502)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("ready", flush=True)
server.serve_forever()
)";
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess proxy;
    proxy.start("python3", {"-c", kProxy, QString::number(port)});
    ASSERT_TRUE(proxy.waitForReadyRead(10000));

    struct Row {
        const char* buildToken;
        const char* lessonPass;
    };
    const Row rows[] = {
        {"build-token-5f1c9e", ""},
        {"build-token-77ad03", "lesson-pass-c4e8b2"},
    };
    for (const Row& row : rows) {
        TestSupport::ScopedSettings settings(
            {{ZQSettings::MediaServer, QStringLiteral("http://127.0.0.1:%1/janus").arg(port)},
             {ZQSettings::MediaServerToken, QString::fromLatin1(row.buildToken)}});
        LogLines log;
        EngineEvents events;
        ZQRtcLocalEngine engine(std::make_shared<ZQRtcLocalHub>());
        engine.setObserver(&events);
        ASSERT_EQ(engine.join(QStringLiteral("1001"), 5,
                              {ZQRtc::ChannelSpace::Agora, QString::fromLatin1(row.lessonPass)}),
                  ZQRtc::Ok);
        EXPECT_TRUE(events.waitFor(QStringLiteral("error %1").arg(ZQRtc::JoinTimedOut)));
        engine.setObserver(nullptr);

        EXPECT_FALSE(log.containing(QStringLiteral("HTTP 502")).isEmpty())
            << log.all().join('\n').toStdString();
        EXPECT_EQ(log.containing(QString::fromLatin1(row.buildToken)), QStringList());
        if (*row.lessonPass) {
            EXPECT_EQ(log.containing(QString::fromLatin1(row.lessonPass)), QStringList());
        }
    }
    proxy.kill();
    proxy.waitForFinished();
}

// Janus goes away during a lesson and the engine tries again and again to
// come back: the log says so once, and once more when the lesson goes on.
TEST(RtcJanusAccess, AnOutageIsLoggedOnceHoweverOftenTheEngineTriesAgain) {
    RUN_IN_OWN_NAMESPACE("RtcJanusAccess.AnOutageIsLoggedOnceHoweverOftenTheEngineTriesAgain")
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    Party teacher(1);
    ASSERT_EQ(teacher.engine.join(QUuid::createUuid().toString(QUuid::Id128).left(12), 1), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor(QStringLiteral("joined 1")));

    LogLines log;
    janus.stop();
    // In Janus's place, something that takes each try and hangs up at once.
    QTcpServer stub;
    ASSERT_TRUE(stub.listen(QHostAddress::LocalHost, quint16(QUrl(janus.url()).port())));
    int tries = 0;
    QObject::connect(&stub, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = stub.nextPendingConnection()) {
            ++tries;
            socket->abort();
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return tries >= 4; }, 30000)) << tries;
    stub.close();
    const QString again = janus.start();
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(teacher.events.waitFor(QStringLiteral("rejoined 1"), 1, 30000));

    EXPECT_EQ(log.containing(QStringLiteral("media server connection:")).size(), 1)
        << log.all().join('\n').toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("media server connection back")).size(), 1)
        << log.all().join('\n').toStdString();
}

// A Janus that checks signed tokens admits only those who show one of the
// lesson's: the Agora face's token and the Tencent face's signature are
// shown to it, and the build's token serves a media line without a pass.
TEST(RtcJanusAccess, JanusCheckingSignedTokensAdmitsOnlyTheLessonsPasses) {
    RUN_IN_OWN_NAMESPACE("RtcJanusAccess.JanusCheckingSignedTokensAdmitsOnlyTheLessonsPasses")
    const QString secret = QStringLiteral("the-platform-signs-with-this");
    JanusServer janus;
    janus.setTokenSecret(secret);
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Valid until 2100; its signature holds a '+', which must reach Janus as one.
    const QString pass = signedToken(secret, 4102444800, {kVideoRoom});
    ASSERT_TRUE(pass.contains(u'+')) << pass.toStdString();
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    FaceUsers teacherSees;
    ZQRtcSharedEngines engines;
    EndAgoraFace endFace{engines};
    auto face = engines.sharedEngineWithAppId(QStringLiteral("app"), &teacherSees);
    {
        // The build has no token: only a pass of the lesson's own admits.
        TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
        struct Row {
            const char* what;
            QString pass;
        };
        const Row rows[] = {
            {"no pass", QString()},
            {"signed with another secret", signedToken(QStringLiteral("guessed"), now + 3600, {kVideoRoom})},
            {"expired", signedToken(secret, now - 60, {kVideoRoom})},
            {"for another plugin",
             signedToken(secret, now + 3600, {QStringLiteral("janus.plugin.echotest")})},
        };
        for (const Row& row : rows) {
            Party guest(7);
            ASSERT_EQ(guest.engine.join(channel, 7, {ZQRtc::ChannelSpace::Agora, row.pass}), ZQRtc::Ok);
            EXPECT_TRUE(guest.events.waitFor(QStringLiteral("error %1").arg(ZQRtc::JoinTimedOut)))
                << row.what;
            EXPECT_FALSE(guest.engine.isJoined()) << row.what;
        }
        ASSERT_EQ(face->joinChannelByToken(pass, channel, QString(), 1), 0);
        ASSERT_TRUE(teacherSees.waitForOwnJoin());
    }

    // The build's token serves where the media line has no pass, and a
    // lesson's pass that Janus refuses is not made good by it.
    TestSupport::ScopedSettings settings(
        {{ZQSettings::MediaServer, janus.url()}, {ZQSettings::MediaServerToken, pass}});
    Party student(2);
    ASSERT_EQ(student.engine.join(channel, 2), ZQRtc::Ok);
    EXPECT_TRUE(student.events.waitFor(QStringLiteral("joined 2")));
    EXPECT_TRUE(student.events.waitFor(QStringLiteral("user joined 1")));
    EXPECT_TRUE(teacherSees.waitFor(2));
    // Left at once, while the student's streams are still being asked for.
    face->leaveChannel();

    RoomEvents admitted;
    ZQTRTCCloud tencent(std::make_shared<ZQRtcLocalHub>());
    tencent.setDelegate(&admitted);
    ASSERT_EQ(tencent.enterRoom({1400000001, QStringLiteral("3"), pass, 77}, ZQTRTCAppScene::VideoCall), 0);
    EXPECT_TRUE(admitted.waitFor(QStringLiteral("entered"))) << admitted.all().join(", ").toStdString();
    RoomEvents refused;
    ZQTRTCCloud stranger(std::make_shared<ZQRtcLocalHub>());
    stranger.setDelegate(&refused);
    const QString forged = signedToken(QStringLiteral("guessed"), now + 3600, {kVideoRoom});
    ASSERT_EQ(stranger.enterRoom({1400000001, QStringLiteral("4"), forged, 77}, ZQTRTCAppScene::VideoCall),
              0);
    EXPECT_TRUE(refused.waitFor(QStringLiteral("enter -3301"))) << refused.all().join(", ").toStdString();
    tencent.setDelegate(nullptr);
    stranger.setDelegate(nullptr);
}

// Tencent room 12345 and Agora channel "12345" are two lessons: each meets
// only its own people, in a room of its own that Janus does not list.
TEST(RtcJanusAccess, RoomsAreUnlistedAndTheFacesRoomsOfOneNumberApart) {
    RUN_IN_OWN_NAMESPACE("RtcJanusAccess.RoomsAreUnlistedAndTheFacesRoomsOfOneNumberApart")
    if (const QString missing = ForeignPeer::missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    const QString number = QStringLiteral("12345");

    RoomEvents firstSees;
    RoomEvents secondSees;
    ZQTRTCCloud first(std::make_shared<ZQRtcLocalHub>());
    ZQTRTCCloud second(std::make_shared<ZQRtcLocalHub>());
    first.setDelegate(&firstSees);
    second.setDelegate(&secondSees);
    ASSERT_EQ(first.enterRoom({1400000001, QStringLiteral("1"), QString(), 12345}, ZQTRTCAppScene::VideoCall),
              0);
    ASSERT_EQ(
        second.enterRoom({1400000001, QStringLiteral("3"), QString(), 12345}, ZQTRTCAppScene::VideoCall), 0);
    FaceUsers faceSees;
    ZQRtcSharedEngines engines;
    EndAgoraFace endFace{engines};
    auto face = engines.sharedEngineWithAppId(QStringLiteral("app"), &faceSees);
    ASSERT_EQ(face->joinChannelByToken(QString(), number, QString(), 2), 0);
    Party other(4);
    ASSERT_EQ(other.engine.join(number, 4), ZQRtc::Ok);
    ASSERT_TRUE(firstSees.waitFor(QStringLiteral("user entered 3")));
    ASSERT_TRUE(secondSees.waitFor(QStringLiteral("user entered 1")));
    ASSERT_TRUE(faceSees.waitFor(4));
    ASSERT_TRUE(other.events.waitFor(QStringLiteral("user joined 2")));

    const qint64 tencentRoom = ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Tencent, number);
    const qint64 agoraRoom = ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, number);
    ForeignPeer look;
    EXPECT_EQ(look.answer({janus.url(), "participants", QString::number(tencentRoom)}), QJsonArray({1, 3}))
        << look.said().toStdString();
    EXPECT_EQ(look.answer({janus.url(), "participants", QString::number(agoraRoom)}), QJsonArray({2, 4}))
        << look.said().toStdString();
    // A room made as other clients make theirs is listed; those of the lessons are not.
    ForeignPeer maker;
    ASSERT_TRUE(maker.run({janus.url(), "room", "999", "{}"}, "\"created\"")) << maker.said().toStdString();
    EXPECT_EQ(look.answer({janus.url(), "list"}), QJsonArray({999})) << look.said().toStdString();

    EXPECT_FALSE(firstSees.all().contains(QStringLiteral("user entered 2")));
    EXPECT_FALSE(firstSees.all().contains(QStringLiteral("user entered 4")));
    EXPECT_FALSE(faceSees.joined().contains(1));
    EXPECT_FALSE(faceSees.joined().contains(3));
    face->leaveChannel();
    first.setDelegate(nullptr);
    second.setDelegate(nullptr);
}

// Every program of every version finds the room of a channel by the same
// derivation; the rooms of many channels of both faces never coincide.
TEST(RtcJanusAccess, EachFaceAndChannelHasARoomOfItsOwn) {
    struct Row {
        ZQRtc::ChannelSpace space;
        const char* channel;
        qint64 room; // first 63 bits of SHA-256("agora:" or "trtc:" + channel), by Python's hashlib
    };
    const Row rows[] = {
        {ZQRtc::ChannelSpace::Agora, "12345", 6918046001626549962},
        {ZQRtc::ChannelSpace::Tencent, "12345", 212180828681951986},
        {ZQRtc::ChannelSpace::Agora, "课堂-7", 347504089743073594},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZQJanusTransport::roomOf(row.space, QString::fromUtf8(row.channel)), row.room)
            << row.channel;

    QSet<qint64> rooms;
    int channels = 0;
    for (int n = 1; n <= 100000; ++n) {
        const QString number = QString::number(n);
        for (const qint64 room : {ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Tencent, number),
                                  ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, number),
                                  ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, "lesson-" + number)}) {
            ASSERT_GE(room, 1);
            rooms.insert(room);
            ++channels;
        }
    }
    EXPECT_EQ(rooms.size(), channels);
}

} // namespace
