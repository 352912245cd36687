// Those who drop out of a lesson through Janus come back into it: a
// classmate whose streams stalled, and the others for a user who comes back
// after them.
#include "JanusLessonKit.h"
#include "JanusServer.h"
#include "ZQJanusTransport.h"
#include "platform/settings/ZQSettings.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace JanusLessonKit;

// Another client's line stalls for longer than an engine waits for a user's
// streams, its session alive: it is reported dropped, and joined again, seen
// and heard, once its streams come back.
TEST(RtcJanus, APeerWhoseStreamsStallIsDroppedAndComesBack) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.APeerWhoseStreamsStallIsDroppedAndComesBack")
    if (const QString missing = ForeignPeer::missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    Party teacher(1);
    teacher.engine.setRemoteView(3, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("joined 1"));
    ForeignPeer child;
    const QString room = QString::number(ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, channel));
    ASSERT_TRUE(child.run({janus.url(), "media", room, "3"}, "publishing")) << child.said().toStdString();
    ASSERT_TRUE(teacher.events.waitFor("user joined 3"));
    const auto seenAndHeard = [&] {
        const int before = teacher.view.frames;
        return TestSupport::waitFor(
            [&] { return teacher.view.frames > before + 10 && teacher.events.levelOf(3) > 60; }, 30000);
    };
    ASSERT_TRUE(seenAndHeard()) << child.said().toStdString();

    child.tell("pause");
    ASSERT_TRUE(teacher.events.waitFor("user offline 3 1", 1, 30000)) << child.said().toStdString();
    child.tell("resume");
    ASSERT_TRUE(teacher.events.waitFor("user joined 3", 2, 30000)) << child.said().toStdString();
    EXPECT_TRUE(seenAndHeard());
    EXPECT_EQ(teacher.events.errors(), QStringList());
}

// Between a user and Janus, a TCP relay of Python's that the test cuts: the
// others stay in the room while the user's connection is gone.
class Relay {
public:
    explicit Relay(quint16 target) {
        static const char kRelay[] = R"(
import asyncio, sys
target = int(sys.argv[1])
links = set()
async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except Exception:
        pass
    writer.close()
async def serve(reader, writer):
    upstream_reader, upstream_writer = await asyncio.open_connection("127.0.0.1", target)
    links.update({writer, upstream_writer})
    await asyncio.gather(pipe(reader, upstream_writer), pipe(upstream_reader, writer))
async def main():
    loop = asyncio.get_running_loop()
    commands = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(commands), sys.stdin)
    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    print("port", port, flush=True)
    while command := (await commands.readline()).strip():
        if command == b"cut":
            server.close()
            for writer in list(links):
                writer.transport.abort()
            links.clear()
        elif command == b"open":
            server = await asyncio.start_server(serve, "127.0.0.1", port)
        print(command.decode(), flush=True)
asyncio.run(main())
)";
        m_process.start("python3", {"-c", kRelay, QString::number(target)});
    }
    ~Relay() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The port it listens on; 0 when it does not tell.
    int port() { return said("port ") ? m_said.mid(5).trimmed().toInt() : 0; }
    // Closes its port and every connection through it.
    bool cut() {
        m_process.write("cut\n");
        return said("cut");
    }
    // Listens again on its port.
    bool restore() {
        m_process.write("open\n");
        return said("open");
    }

private:
    // Whether its next line begins so.
    bool said(const QByteArray& start) {
        m_said.clear();
        TestSupport::waitFor([&] { return (m_said += m_process.readAll()).contains('\n'); });
        return m_said.startsWith(start);
    }

    QProcess m_process;
    QByteArray m_said;
};

// Janus restarts while one user's own connection stays cut for longer: the
// others are back in the room before the user, who, back too, sees and hears
// them again, and they see it come back.
TEST(RtcJanus, AUserBackAfterTheOthersSeesThemAgain) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.AUserBackAfterTheOthersSeesThemAgain")
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    Relay relay(quint16(QUrl(janus.url()).port()));
    const int port = relay.port();
    ASSERT_GT(port, 0);
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    Party student(2);
    {
        TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
        ASSERT_EQ(student.engine.join(channel, 2), ZQRtc::Ok);
        ASSERT_TRUE(student.events.waitFor("joined 2"));
    }
    TestSupport::ScopedSettings settings(
        {{ZQSettings::MediaServer, QStringLiteral("http://127.0.0.1:%1/janus").arg(port)}});
    Party teacher(1);
    teacher.engine.setRemoteView(2, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("user joined 2"));
    const auto seesAndHearsTheStudent = [&] {
        const int before = teacher.view.frames;
        return TestSupport::waitFor(
            [&] { return teacher.view.frames > before + 10 && teacher.events.levelOf(2) > 60; }, 30000);
    };
    ASSERT_TRUE(seesAndHearsTheStudent());

    ASSERT_TRUE(relay.cut());
    janus.stop();
    ASSERT_TRUE(teacher.events.waitFor("lost"));
    ASSERT_TRUE(student.events.waitFor("lost"));
    const QString again = janus.start();
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(student.events.waitFor("rejoined 2", 1, 30000));
    ASSERT_TRUE(relay.restore());
    ASSERT_TRUE(teacher.events.waitFor("rejoined 1", 1, 30000));
    EXPECT_TRUE(teacher.events.waitFor("user joined 2", 2, 30000));
    EXPECT_TRUE(seesAndHearsTheStudent());
    EXPECT_TRUE(student.events.waitFor("user joined 1", 2, 30000));
}

} // namespace
