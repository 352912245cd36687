// Two engines of one process meet through a Janus server that the test runs
// in a network namespace of its own: pictures and sound reach each side, and
// a server that goes away and comes back is survived.
#include "JanusServer.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/settings/ZQSettings.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

class Events : public ZQRtcLocalEngine::Observer {
public:
    void onJoinedChannel(const QString&, quint64 uid, int) override {
        add(QStringLiteral("joined %1").arg(uid));
    }
    void onRejoinedChannel(const QString&, quint64 uid, int) override {
        add(QStringLiteral("rejoined %1").arg(uid));
    }
    void onRemoteJoined(quint64 uid, int) override { add(QStringLiteral("user joined %1").arg(uid)); }
    void onRemoteOffline(quint64 uid, ZQRtc::OfflineReason reason) override {
        add(QStringLiteral("user offline %1 %2").arg(uid).arg(int(reason)));
    }
    void onRemoteAudioMuted(quint64 uid, bool muted) override {
        add(QStringLiteral("audio muted %1 %2").arg(uid).arg(muted));
    }
    void onConnectionLost() override { add(QStringLiteral("lost")); }
    void onError(int code) override { add(QStringLiteral("error %1").arg(code)); }
    void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int) override {
        QMutexLocker locker(&m_mutex);
        m_levels.clear();
        for (const ZQRtc::Speaker& s : speakers)
            m_levels.insert(s.uid, s.volume);
    }
    void onRemoteVideoStats(const ZQRtc::RemoteVideoStats& stats) override {
        QMutexLocker locker(&m_mutex);
        m_video = stats;
    }
    int levelOf(quint64 uid) const {
        QMutexLocker locker(&m_mutex);
        return m_levels.value(uid, -1);
    }
    ZQRtc::RemoteVideoStats video() const {
        QMutexLocker locker(&m_mutex);
        return m_video;
    }
    int count(const QString& event) const {
        QMutexLocker locker(&m_mutex);
        return int(m_events.count(event));
    }
    bool waitFor(const QString& event, int times = 1, int timeoutMs = 20000) const {
        return TestSupport::waitFor([&] { return count(event) >= times; }, timeoutMs);
    }

private:
    void add(const QString& event) {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    QHash<quint64, int> m_levels;
    ZQRtc::RemoteVideoStats m_video;
};

struct Party {
    explicit Party(quint64 uid)
        : uid(uid)
        , engine({1000, 3000, 300}) {
        engine.setObserver(&events);
        engine.enableVolumeIndication(200, 1);
        engine.enableVideo(true);
        engine.setVideoEncoding({QSize(320, 240), 15, 300});
    }
    ~Party() { engine.setObserver(nullptr); }
    quint64 uid;
    Events events;
    ZQRtcLocalEngine engine;
    FakeRenderView view; // the other party
};

// Runs the test's body inside a namespace of its own, or skips.
#define RUN_IN_OWN_NAMESPACE(name)                                                                           \
    if (!TestNetworkNamespace::inside()) {                                                                   \
        QString output;                                                                                      \
        const int code = TestNetworkNamespace::runInside(name, &output);                                     \
        if (code < 0)                                                                                        \
            GTEST_SKIP() << "no network namespace can be made here: " << output.toStdString();               \
        EXPECT_EQ(code, 0) << output.toStdString();                                                          \
        return;                                                                                              \
    }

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
    // Sound: what the student mixes into what it sends is heard by the teacher.
    ASSERT_EQ(student.engine.startMixing(kTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.events.levelOf(2) > 20; }, 20000));
    // Statistics come from what arrives: the frame rate near the one sent.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            const ZQRtc::RemoteVideoStats v = teacher.events.video();
            return v.uid == 2 && v.width == 320 && v.rendererOutputFrameRate >= 12 &&
                   v.receivedBitrateKbps > 0;
        },
        20000));
    // A mute reaches the other side.
    student.engine.muteLocalAudio(true);
    ASSERT_TRUE(teacher.events.waitFor("audio muted 2 1"));
    student.engine.muteLocalAudio(false);

    // The server goes: both lose the connection, and come back with it.
    janus.stop();
    ASSERT_TRUE(teacher.events.waitFor("lost"));
    ASSERT_TRUE(student.events.waitFor("lost"));
    ASSERT_TRUE(janus.start().isEmpty());
    ASSERT_TRUE(teacher.events.waitFor("rejoined 1", 1, 30000));
    ASSERT_TRUE(student.events.waitFor("rejoined 2", 1, 30000));
    ASSERT_TRUE(teacher.events.waitFor("user joined 2", 2, 30000));
    const int before = teacher.view.frames;
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.view.frames > before + 10; }, 30000));

    // Leaving is seen as leaving.
    student.engine.leave();
    ASSERT_TRUE(teacher.events.waitFor("user offline 2 0"));
}

TEST(RtcJanus, BadAddressesAndIdsAreRefusedWithAnError) {
    struct Row {
        const char* server;
        const char* channel;
        quint64 uid;
    };
    const Row rows[] = {
        {"http://192.0.2.1:8088/janus", "1001", 5},              // plain http off loopback
        {"ftp://127.0.0.1/janus", "1001", 5},                    // another scheme
        {"http://127.0.0.1:1/janus", "99999999999999999999", 5}, // room beyond Janus's range
        {"http://127.0.0.1:1/janus", "1001", quint64(1) << 63},  // feed id beyond it
    };
    for (const Row& row : rows) {
        TestSupport::ScopedSettings settings({{ZQSettings::MediaServer, QString::fromLatin1(row.server)}});
        Events events;
        ZQRtcLocalEngine engine;
        engine.setObserver(&events);
        EXPECT_LT(engine.join(QString::fromLatin1(row.channel), row.uid), 0)
            << row.server << " " << row.channel;
        EXPECT_FALSE(engine.isJoined());
        engine.setObserver(nullptr);
    }
    // Nobody answers at the address: entering fails as the faces know it, no hang.
    TestSupport::ScopedSettings settings(
        {{ZQSettings::MediaServer, QStringLiteral("http://127.0.0.1:1/janus")}});
    Events events;
    ZQRtcLocalEngine engine;
    engine.setObserver(&events);
    EXPECT_EQ(engine.join(QStringLiteral("1001"), 5), ZQRtc::Ok);
    EXPECT_TRUE(events.waitFor(QStringLiteral("error %1").arg(ZQRtc::JoinTimedOut)));
    EXPECT_FALSE(engine.isJoined());
    engine.setObserver(nullptr);
}

} // namespace
