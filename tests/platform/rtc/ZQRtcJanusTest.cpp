// Two engines of one process meet through a Janus server that the test runs
// in a network namespace of its own: pictures and sound reach each side, and
// a server that goes away and comes back is survived.
#include "JanusLessonKit.h"
#include "JanusServer.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "ZQJanusTransport.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/settings/ZQSettings.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace JanusLessonKit;

TEST(RtcJanus, TwoEnginesMeetThroughJanusAndSurviveItsRestart) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.TwoEnginesMeetThroughJanusAndSurviveItsRestart")
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    Party teacher(1);
    Party student(2);
    teacher.engine.setRemoteView(2, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    student.engine.setRemoteView(1, ZQRtcVideoRenderRef(&student.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_EQ(student.engine.join(channel, 2), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("joined 1"));
    ASSERT_TRUE(student.events.waitFor("joined 2"));
    ASSERT_TRUE(teacher.events.waitFor("user joined 2"));
    ASSERT_TRUE(student.events.waitFor("user joined 1"));

    // Each side decodes the other's test pattern.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return teacher.view.frames > 10 && student.view.frames > 10; }, 30000))
        << janus.log().toStdString();
    EXPECT_EQ(teacher.view.last.size(), QSize(320, 240));
    EXPECT_TRUE(TestPatternReader::isOf(teacher.view.last, 2));
    EXPECT_TRUE(TestPatternReader::isOf(student.view.last, 1));
    EXPECT_FALSE(TestPatternReader::isOf(student.view.last, 2));

    // Sound: what the student mixes into what it sends is played by the
    // teacher, and the teacher's levels follow what is played.
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) > 60; }, 20000));
    const int full = teacher.events.levelOf(2);
    ASSERT_EQ(teacher.engine.setPlaybackVolume(25), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] {
        const int level = teacher.events.levelOf(2);
        return level > 0 && level < full * 0.4;
    }));
    teacher.engine.setPlaybackVolume(100);
    // Muting the student's sound on the teacher's side stops it arriving; unmuting brings it back.
    ASSERT_EQ(teacher.engine.muteRemoteAudio(2, true), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) == -1; }));
    ASSERT_EQ(teacher.engine.muteRemoteAudio(2, false), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) > 60; }, 20000));
    // The student's own mute reaches the teacher, and so does the silence.
    student.engine.muteLocalAudio(true);
    ASSERT_TRUE(teacher.events.waitFor("audio muted 2 1"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) == -1; }));
    student.engine.muteLocalAudio(false);
    ASSERT_TRUE(teacher.events.waitFor("audio muted 2 0"));

    // The server goes: both lose the connection, and come back with it.
    janus.stop();
    ASSERT_TRUE(teacher.events.waitFor("lost"));
    ASSERT_TRUE(student.events.waitFor("lost"));
    const QString again = janus.start();
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(teacher.events.waitFor("rejoined 1", 1, 30000));
    ASSERT_TRUE(student.events.waitFor("rejoined 2", 1, 30000));
    ASSERT_TRUE(teacher.events.waitFor("user joined 2", 2, 30000));
    int before = teacher.view.frames;
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.view.frames > before + 10; }, 30000));
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) > 60; }, 20000));

    // Leaving is seen as leaving, and the student who comes back is seen and heard again.
    student.engine.leave();
    ASSERT_TRUE(teacher.events.waitFor("user offline 2 0"));
    ASSERT_EQ(student.engine.join(channel, 2), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("user joined 2", 3));
    before = teacher.view.frames;
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.view.frames > before + 10; }, 30000));
    EXPECT_TRUE(TestPatternReader::isOf(teacher.view.last, 2));
}

// The student's side of the two programs' lesson, run as a program of its own.
constexpr char kStudentVariable[] = "TANDEO_TEST_JANUS_STUDENT";
constexpr char kStudentReady[] = "the student saw and heard the teacher\n";
constexpr char kStudentSawLeave[] = "the student saw the teacher leave\n";
constexpr char kStudentSawReturn[] = "the student saw the teacher come back\n";

void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// The student: sends its pattern and tone, sees and hears the teacher, sees
// it leave and come back, and stays until its program is ended.
int runStudent(const QStringList& lesson) {
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, lesson.value(0)}});
    Party student(2);
    student.engine.setRemoteView(1, ZQRtcVideoRenderRef(&student.view), ZQRtcVideoRenderTarget::Fit);
    if (student.engine.join(lesson.value(1), 2) != ZQRtc::Ok ||
        student.engine.startMixing(kTone, false, false, -1) != ZQRtc::Ok)
        return 2;
    if (!TestSupport::waitFor(
            [&] { return student.view.frames > 10 && TestPatternReader::isOf(student.view.last, 1); },
            30000) ||
        !TestSupport::waitFor([&] { return student.events.levelOf(1) > 60; }, 30000))
        return 3;
    say(kStudentReady);
    if (!student.events.waitFor(QStringLiteral("user offline 1 0"), 1, 30000))
        return 4;
    say(kStudentSawLeave);
    if (!student.events.waitFor(QStringLiteral("user joined 1"), 2, 30000))
        return 5;
    say(kStudentSawReturn);
    // Stays until the parent ends it.
    TestSupport::waitFor([] { return false; }, 60000);
    return 0;
}

// A teacher and a student, each a program with its own home folder, hold a
// lesson through Janus: each sees the other's pattern and hears its tone, the
// student sees the teacher leave and come back, and the teacher sees the
// student drop out when the student's program ends without leaving.
TEST(RtcJanus, TwoProgramsHoldALessonThroughJanus) {
    if (qEnvironmentVariableIsSet(kStudentVariable)) {
        const int code = runStudent(qEnvironmentVariable(kStudentVariable).split(u' '));
        ASSERT_EQ(code, 0);
        return;
    }
    RUN_IN_OWN_NAMESPACE("RtcJanus.TwoProgramsHoldALessonThroughJanus")
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    QTemporaryDir studentHome;
    QProcess studentProgram;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test runner hands a child its parent's home unless told another.
    environment.insert("TANDEO_TEST_HOME", studentHome.path());
    environment.insert(kStudentVariable, janus.url() + u' ' + channel);
    studentProgram.setProcessEnvironment(environment);
    studentProgram.setProcessChannelMode(QProcess::MergedChannels);
    studentProgram.start(QCoreApplication::applicationFilePath(),
                         {"--gtest_filter=RtcJanus.TwoProgramsHoldALessonThroughJanus"});
    ASSERT_TRUE(studentProgram.waitForStarted());
    QByteArray studentSaid;
    const auto studentSays = [&](const char* line) {
        return TestSupport::waitFor(
                   [&] {
                       studentSaid += studentProgram.readAll();
                       return studentSaid.contains(line) || studentProgram.state() == QProcess::NotRunning;
                   },
                   30000) &&
               studentSaid.contains(line);
    };

    QTemporaryDir teacherHome;
    qputenv("HOME", teacherHome.path().toUtf8());
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    Party teacher(1);
    teacher.engine.setRemoteView(2, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_EQ(teacher.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("user joined 2", 1, 30000)) << janus.log().toStdString();
    EXPECT_TRUE(TestSupport::waitFor(
        [&] { return teacher.view.frames > 10 && TestPatternReader::isOf(teacher.view.last, 2); }, 30000));
    EXPECT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) > 60; }, 30000));
    ASSERT_TRUE(studentSays(kStudentReady)) << studentSaid.toStdString();

    teacher.engine.leave();
    ASSERT_TRUE(studentSays(kStudentSawLeave)) << studentSaid.toStdString();
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_TRUE(studentSays(kStudentSawReturn)) << studentSaid.toStdString();
    ASSERT_TRUE(teacher.events.waitFor("user joined 2", 2, 30000));

    // The student's program ends without leaving: the teacher sees it drop out.
    studentProgram.kill();
    studentProgram.waitForFinished();
    EXPECT_TRUE(teacher.events.waitFor("user offline 2 1", 1, 20000));
}

// What the Agora-style face reports of a lesson, last report of each kind.
class FaceFigures : public ZQAgoraRtcEngineDelegate {
public:
    void localVideoStats(const ZQAgoraRtcLocalVideoStats& s) override { set(m_local, s); }
    void remoteVideoStats(const ZQAgoraRtcRemoteVideoStats& s) override { set(m_video, s); }
    void remoteAudioStats(const ZQAgoraRtcRemoteAudioStats& s) override { set(m_audio, s); }
    void reportRtcStats(const ZQAgoraChannelStats& s) override { set(m_channel, s); }
    void networkQuality(quint64 uid, qint64 tx, qint64 rx) override {
        QMutexLocker locker(&m_mutex);
        m_quality.insert(uid, {tx, rx});
    }
    void didJoinedOfUid(quint64 uid, qint64) override { set(m_joined, uid); }

    template <class T> T get(const T& field) const {
        QMutexLocker locker(&m_mutex);
        return field;
    }
    ZQAgoraRtcLocalVideoStats m_local;
    ZQAgoraRtcRemoteVideoStats m_video;
    ZQAgoraRtcRemoteAudioStats m_audio;
    ZQAgoraChannelStats m_channel;
    QHash<quint64, std::pair<qint64, qint64>> m_quality;
    quint64 m_joined = 0;

private:
    template <class T> void set(T& field, const T& value) {
        QMutexLocker locker(&m_mutex);
        field = value;
    }
    mutable QMutex m_mutex;
};

TEST(RtcJanus, TheFacesStatisticsAreThoseOfTheLessonThroughJanus) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.TheFacesStatisticsAreThoseOfTheLessonThroughJanus")
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    const QString channel = QUuid::createUuid().toString(QUuid::Id128).left(12);

    FaceFigures figures;
    ZQRtcSharedEngines engines;
    struct EndFace {
        ZQRtcSharedEngines& engines;
        ~EndFace() { engines.destroyAgoraEngine(); }
    } endFace{engines};
    auto face = engines.sharedEngineWithAppId(QStringLiteral("app"), &figures, {1000, 3000, 300});
    face->enableVideo();
    face->setVideoEncoderConfiguration({QSize(320, 240), 15, 300});
    Party student(2);
    ASSERT_EQ(face->joinChannelByToken(QString(), channel, QString(), 1), 0);
    ASSERT_EQ(student.engine.join(channel, 2), ZQRtc::Ok);
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);

    // Pictures sent at 15 frames a second arrive at 12 to 18, at their size;
    // the sound's delay is the server's round trip, and nothing is lost on a
    // link inside one machine.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            const ZQAgoraRtcRemoteVideoStats v = figures.get(figures.m_video);
            const ZQAgoraRtcRemoteAudioStats a = figures.get(figures.m_audio);
            return v.uid == 2 && v.width == 320 && v.height == 240 && v.rendererOutputFrameRate >= 12 &&
                   v.rendererOutputFrameRate <= 18 && v.receivedBitrate > 0 && a.uid == 2 &&
                   a.networkTransportDelay > 0;
        },
        20000))
        << figures.get(figures.m_video).rendererOutputFrameRate << " fps, "
        << figures.get(figures.m_audio).networkTransportDelay << " ms";
    const ZQAgoraRtcRemoteAudioStats audio = figures.get(figures.m_audio);
    EXPECT_LT(audio.networkTransportDelay, 200);
    EXPECT_LE(audio.audioLossRate, 5);
    EXPECT_GE(audio.quality, 1);
    EXPECT_LE(audio.quality, 2);
    ASSERT_TRUE(TestSupport::waitFor([&] {
        const ZQAgoraRtcLocalVideoStats local = figures.get(figures.m_local);
        return local.sentFrameRate >= 12 && local.sentFrameRate <= 18 && local.sentBitrate > 0;
    }));
    const ZQAgoraChannelStats totals = figures.get(figures.m_channel);
    EXPECT_EQ(totals.userCount, 2);
    EXPECT_GT(totals.rxBytes, 0u);
    EXPECT_GT(totals.txBytes, 0u);
    const auto qualities = figures.get(figures.m_quality);
    ASSERT_TRUE(qualities.contains(0));
    EXPECT_GE(qualities.value(0).first, 1);
    EXPECT_LE(qualities.value(0).first, 2);

    face->leaveChannel();
}

// Another client publishes pictures and no sound in the lesson: its pictures
// are shown, its sound is reported muted, nothing is reported as an error,
// and the others go on seeing and hearing each other.
TEST(RtcJanus, APeerThatSendsNoSoundIsShownAndReportedMuted) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.APeerThatSendsNoSoundIsShownAndReportedMuted")
    if (const QString missing = ForeignPeer::missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});
    const QString room = QStringLiteral("4242");

    Party teacher(1);
    Party student(2);
    FakeRenderView guestView;
    teacher.engine.setRemoteView(2, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    teacher.engine.setRemoteView(3, ZQRtcVideoRenderRef(&guestView), ZQRtcVideoRenderTarget::Fit);
    student.engine.setRemoteView(1, ZQRtcVideoRenderRef(&student.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(room, 1), ZQRtc::Ok);
    ASSERT_EQ(student.engine.join(room, 2), ZQRtc::Ok);
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(teacher.events.waitFor("user joined 2"));

    ForeignPeer guest;
    const QString janusRoom = QString::number(ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, room));
    ASSERT_TRUE(guest.run({janus.url(), "video", janusRoom, "3"}, "publishing"))
        << guest.said().toStdString();
    ASSERT_TRUE(teacher.events.waitFor("user joined 3"));
    ASSERT_TRUE(student.events.waitFor("user joined 3"));
    EXPECT_TRUE(teacher.events.waitFor("audio muted 3 1"));
    EXPECT_TRUE(student.events.waitFor("audio muted 3 1"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return guestView.frames > 10; }, 30000))
        << guest.said().toStdString() << janus.log().toStdString();
    EXPECT_EQ(guestView.last.size(), QSize(320, 240));

    // The lesson between the two goes on, and the guest plays nothing.
    const int before = teacher.view.frames;
    EXPECT_TRUE(TestSupport::waitFor([&] {
        return teacher.view.frames > before + 10 && TestPatternReader::isOf(teacher.view.last, 2) &&
               TestPatternReader::isOf(student.view.last, 1) && teacher.events.levelOf(2) > 60;
    }));
    EXPECT_EQ(teacher.events.levelOf(3), -1);
    EXPECT_EQ(teacher.events.errors(), QStringList());
    EXPECT_EQ(student.events.errors(), QStringList());
}

// Rooms that another client made with settings this engine's user cannot
// meet: the engine that enters one reports the error the faces know, nothing
// hangs, and a lesson in another room goes on.
TEST(RtcJanus, ARoomThatRefusesTheUserOrWhatItSendsIsAnError) {
    RUN_IN_OWN_NAMESPACE("RtcJanus.ARoomThatRefusesTheUserOrWhatItSendsIsAnError")
    if (const QString missing = ForeignPeer::missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    JanusServer janus;
    const QString problem = janus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, janus.url()}});

    Party teacher(1);
    Party student(2);
    teacher.engine.setRemoteView(2, ZQRtcVideoRenderRef(&teacher.view), ZQRtcVideoRenderTarget::Fit);
    ASSERT_EQ(teacher.engine.join(QStringLiteral("5000"), 1), ZQRtc::Ok);
    ASSERT_EQ(student.engine.join(QStringLiteral("5000"), 2), ZQRtc::Ok);
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);

    struct Row {
        const char* room;
        const char* settings;
        int error;
        bool joined;
    };
    const Row rows[] = {
        // Janus takes the offer but turns down every stream, or one of them:
        // said at once, not when the connection fails some 10 s later.
        {"5001", R"({"audiocodec": "pcmu", "videocodec": "h264"})", ZQRtc::GeneralFailure, true},
        {"5002", R"({"videocodec": "vp9"})", ZQRtc::GeneralFailure, true},
        // Entering needs a pin this user has not got.
        {"5003", R"({"pin": "secret"})", ZQRtc::JoinTimedOut, false},
    };
    for (const Row& row : rows) {
        ForeignPeer maker;
        const qint64 janusRoom =
            ZQJanusTransport::roomOf(ZQRtc::ChannelSpace::Agora, QString::fromLatin1(row.room));
        ASSERT_TRUE(maker.run({janus.url(), "room", QString::number(janusRoom), row.settings}, "\"created\""))
            << maker.said().toStdString();
        Party guest(7);
        ASSERT_EQ(guest.engine.join(QString::fromLatin1(row.room), 7), ZQRtc::Ok);
        EXPECT_TRUE(guest.events.waitFor(QStringLiteral("error %1").arg(row.error), 1, 6000)) << row.settings;
        EXPECT_EQ(guest.engine.isJoined(), row.joined) << row.settings;
        guest.engine.leave();
    }

    const int before = teacher.view.frames;
    EXPECT_TRUE(TestSupport::waitFor(
        [&] { return teacher.view.frames > before + 10 && teacher.events.levelOf(2) > 60; }));
    EXPECT_EQ(teacher.events.errors(), QStringList());
    EXPECT_EQ(student.events.errors(), QStringList());
}

TEST(RtcJanus, BadAddressesAndIdsAreRefusedWithAnError) {
    struct Row {
        const char* server;
        const char* channel;
        quint64 uid;
    };
    const Row rows[] = {
        {"http://192.0.2.1:8088/janus", "1001", 5}, // plain http off loopback
        {"ftp://127.0.0.1/janus", "1001", 5},       // another scheme
        // a channel name longer than the engine takes
        {"http://127.0.0.1:1/janus", "a channel name of more than sixty-four characters, which no face has",
         5},
        {"http://127.0.0.1:1/janus", "1001", quint64(1) << 63}, // feed id beyond Janus's range
    };
    for (const Row& row : rows) {
        TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, QString::fromLatin1(row.server)}});
        EngineEvents events;
        ZQRtcLocalEngine engine(std::make_shared<ZQRtcLocalHub>());
        engine.setObserver(&events);
        EXPECT_LT(engine.join(QString::fromLatin1(row.channel), row.uid), 0)
            << row.server << " " << row.channel;
        EXPECT_FALSE(engine.isJoined());
        engine.setObserver(nullptr);
    }
    // Nobody answers at the address: entering fails as the faces know it, no hang.
    TestSupport::ScopedSettings settings(
        {{ZQSettings::MediaServer, QStringLiteral("http://127.0.0.1:1/janus")}});
    EngineEvents events;
    ZQRtcLocalEngine engine(std::make_shared<ZQRtcLocalHub>());
    engine.setObserver(&events);
    EXPECT_EQ(engine.join(QStringLiteral("1001"), 5), ZQRtc::Ok);
    EXPECT_TRUE(events.waitFor(QStringLiteral("error %1").arg(ZQRtc::JoinTimedOut)));
    EXPECT_FALSE(engine.isJoined());
    engine.setObserver(nullptr);
}

// Something else than Janus answers at the address: Python's HTTP server
// with a handler that answers every request in one wrong way. Entering fails
// as the faces know it, at once, and nothing hangs or crashes.
TEST(RtcJanus, AServerThatSpeaksSomethingElseIsAnError) {
    static const char kServer[] = R"(
import sys, http.server
mode = sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        if mode == "refuse":
            self.send_error(501)
            return
        body = {"text": b"hello, this is no media server",
                "other": b'{"status": "ok"}',
                "huge": b'{"janus": "success", "data": {"id": 1}, "pad": "' + b"x" * (2 << 20) + b'"}'}[mode]
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = answer
    do_POST = answer
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("ready", flush=True)
server.serve_forever()
)";
    for (const char* mode : {"refuse", "text", "other", "huge"}) {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess server;
        server.start("python3", {"-c", kServer, QString::number(port), mode});
        ASSERT_TRUE(server.waitForReadyRead(10000)) << mode;
        TestSupport::ScopedSettings settings(
            {{ZQSettings::MediaServer, QStringLiteral("http://127.0.0.1:%1/janus").arg(port)}});
        EngineEvents events;
        ZQRtcLocalEngine engine(std::make_shared<ZQRtcLocalHub>());
        engine.setObserver(&events);
        EXPECT_EQ(engine.join(QStringLiteral("1001"), 5), ZQRtc::Ok) << mode;
        EXPECT_TRUE(events.waitFor(QStringLiteral("error %1").arg(ZQRtc::JoinTimedOut), 1, 10000)) << mode;
        EXPECT_FALSE(engine.isJoined()) << mode;
        engine.setObserver(nullptr);
        server.kill();
        server.waitForFinished();
    }
}

} // namespace
