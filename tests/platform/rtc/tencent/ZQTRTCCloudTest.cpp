// The TRTC-style face of the local engine: users by the text of their id and
// rooms by number, the own entry of a volume report without user id, whether
// a user's audio and video are available at all, one statistics report per
// period, an entry that the room does not take reported as -3301, and bad
// rooms, user ids and parameters refused at once.
#include "platform/rtc/tencent/ZQTRTCCloud.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"

#include <QMutex>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

// The upper bound is exclusive, so rooms run from 1000000 to 3999999999. That fits quint32, goes
// beyond the signed 32-bit range, and can never be 0, which enterRoom refuses.
quint32 freshRoom() {
    return QRandomGenerator::global()->bounded(1000000u, 4000000000u);
}

// Fills the aggregate in field order; only the user id and the room differ between tests, so a
// refused entry can be traced to one of these two or to the scene.
ZQTRTCParams params(const QString& userId, quint32 room) {
    return ZQTRTCParams{1400000001, userId, QStringLiteral("sig"), room};
}

// What the engine reported, in order, off the main thread.
class Recorder : public ZQTRTCCloudDelegate {
public:
    // Keeps the code alone; message and extra info are dropped, so tests can compare whole event
    // lists without depending on wording.
    void onError(int code, const QString&, const QVariantMap&) override {
        add(QStringLiteral("error %1").arg(code));
    }
    // A positive result is success and its value varies, so it becomes plain "entered". Zero or a
    // negative result stays in the text: -3301 gives "enter -3301".
    void onEnterRoom(qint64 result) override {
        add(result > 0 ? QStringLiteral("entered") : QStringLiteral("enter %1").arg(result));
    }
    void onExitRoom(int reason) override { add(QStringLiteral("exit %1").arg(reason)); }
    void onRemoteUserEnterRoom(const QString& userId) override { add("user entered " + userId); }
    void onRemoteUserLeaveRoom(const QString& userId, int reason) override {
        add(QStringLiteral("user left %1 %2").arg(userId).arg(reason));
    }
    // The bool goes through arg() as a number, so a camera turned off by user 7 reads "video 7 0",
    // not "false".
    void onUserVideoAvailable(const QString& userId, bool available) override {
        add(QStringLiteral("video %1 %2").arg(userId).arg(available));
    }
    void onUserAudioAvailable(const QString& userId, bool available) override {
        add(QStringLiteral("audio %1 %2").arg(userId).arg(available));
    }
    // Periodic reports replace the previous one and stay out of `events`; otherwise tests that
    // compare the whole event list would depend on timing.
    void onUserVoiceVolume(const QList<ZQTRTCVolumeInfo>& volumes, int total) override {
        QMutexLocker locker(&m_mutex);
        lastVolumes = volumes;
        lastTotal = total;
        // Once one callback has come on the main thread the flag stays false, so a single check at
        // the end of a test covers the volume reports and all events added before it.
        offMain = offMain && !ZQMainThread::isMainThread();
    }
    void onStatistics(const ZQTRTCStatistics& s) override {
        QMutexLocker locker(&m_mutex);
        statistics.append(s);
    }
    void onNetworkQuality(const ZQTRTCQualityInfo& local, const QList<ZQTRTCQualityInfo>& remote) override {
        QMutexLocker locker(&m_mutex);
        localQuality = local;
        remoteQuality = remote;
    }

    // Returns a copy taken under the lock, so the caller can search or compare it while callbacks
    // go on appending.
    QStringList all() const {
        QMutexLocker locker(&m_mutex);
        return events;
    }
    // Looks through everything recorded so far, so an event that came before the call satisfies it
    // at once. Each poll takes m_mutex, which is not recursive: calling this with the mutex held
    // would deadlock.
    bool waitFor(const QString& event) const {
        return TestSupport::waitFor([&] { return all().contains(event); });
    }
    // The volume of the user in the latest report; -1 when not listed.
    int volumeOf(const QString& userId) const {
        QMutexLocker locker(&m_mutex);
        for (const ZQTRTCVolumeInfo& v : lastVolumes) {
            if (v.userId == userId)
                return int(v.volume);
        }
        return -1;
    }

    // Guards all fields below, which callbacks write off the main thread. It is public because
    // tests lock it themselves to read several fields of one report together, and mutable so that
    // const readers can lock it.
    mutable QMutex m_mutex;
    QStringList events;
    QList<ZQTRTCVolumeInfo> lastVolumes;
    int lastTotal = -1;
    QList<ZQTRTCStatistics> statistics;
    // Starts with a user id and quality that no real report of the own side has: an empty default
    // id would already pass the check that the own entry carries none.
    ZQTRTCQualityInfo localQuality{QStringLiteral("none"), -1};
    QList<ZQTRTCQualityInfo> remoteQuality;
    bool offMain = true;

private:
    void add(const QString& event) {
        QMutexLocker locker(&m_mutex);
        events.append(event);
        offMain = offMain && !ZQMainThread::isMainThread();
    }
};

class TRTCCloudTest : public ::testing::Test {
protected:
    // The delegates are attached in the body, when all members exist; the recorders are declared
    // after the engines and would not be constructed yet while the engines are.
    TRTCCloudTest() {
        teacher.setDelegate(&teacherSide);
        student.setDelegate(&studentSide);
    }
    // Members are destroyed in reverse order, recorders before engines, so the engines must let go
    // of their delegates here or they could call into a recorder that is gone.
    ~TRTCCloudTest() override {
        teacher.setDelegate(nullptr);
        student.setDelegate(nullptr);
    }

    const ZQRtcLocalEngineOptions options{300, 400, 300};
    // Both engines are given this one hub, which is how they meet inside a test; a new hub for
    // each test keeps rooms from carrying over. It has to stay declared before the engines, since
    // their initialisers use it and `options`.
    const std::shared_ptr<ZQRtcLocalHub> hub = std::make_shared<ZQRtcLocalHub>();
    ZQTRTCCloud teacher{hub, options};
    ZQTRTCCloud student{hub, options};
    Recorder teacherSide;
    Recorder studentSide;
    const quint32 room = freshRoom();
};

TEST_F(TRTCCloudTest, TwoUsersOfARoomSeeEachOtherByTheTextOfTheirIds) {
    FakeRenderView preview;
    FakeRenderView studentView;
    teacher.enableAudioVolumeEvaluation(300);
    // The view is asked for before the teacher is in a room and before the student exists there.
    // The call still returns 0, and the frames counted further down show that the request is kept
    // until the user arrives.
    ASSERT_EQ(teacher.startRemoteView(QStringLiteral("5000000007"), &studentView), 0);
    ASSERT_EQ(teacher.startLocalPreview(&preview), 0);
    teacher.startLocalAudio();
    ASSERT_EQ(teacher.enterRoom(params(QStringLiteral("1"), room), ZQTRTCAppScene::VideoCall), 0);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("entered")));

    // A user id beyond 32 bits stays whole.
    student.startLocalPreview(nullptr);
    student.startLocalAudio();
    // 5000000007 is above 4294967295; cut to 32 bits it would come out as 705032711 and the
    // teacher's event would name another user.
    ASSERT_EQ(student.enterRoom(params(QStringLiteral("5000000007"), room), ZQTRTCAppScene::VideoCall), 0);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("user entered 5000000007")));
    ASSERT_TRUE(studentSide.waitFor(QStringLiteral("user entered 1")));
    ASSERT_TRUE(TestSupport::waitFor([&] { return studentView.frames > 0 && preview.frames > 0; }));

    // Availability changes once per change, whether muted or with the camera stopped.
    student.muteLocalAudio(true);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("audio 5000000007 0")));
    student.muteLocalVideo(true);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("video 5000000007 0")));
    // The two reasons for missing video overlap here: the camera stops while video is muted, and
    // the mute ends while the camera is still off. Video stays unavailable throughout, so the
    // later count expects a single "video 5000000007 0".
    student.stopLocalPreview();
    student.muteLocalVideo(false);
    student.muteLocalAudio(false);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("audio 5000000007 1")));
    student.startLocalPreview(nullptr);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("video 5000000007 1")));
    EXPECT_EQ(teacherSide.all().count(QStringLiteral("video 5000000007 0")), 1);
    EXPECT_EQ(teacherSide.all().count(QStringLiteral("video 5000000007 1")), 1);

    // The student plays music: the teacher hears the student, the own entry has no user id.
    student.playBGM(kTone);
    // volumeOf gives -1 until the student is listed, so the wait ends only with a report that both
    // names the student and is louder than 20.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return teacherSide.volumeOf(QStringLiteral("5000000007")) > 20; }));
    {
        // The block ends the lock before the exit is awaited below, because waitFor takes the same
        // mutex on every poll.
        QMutexLocker locker(&teacherSide.m_mutex);
        // Has to be an ASSERT: first() on an empty list is undefined.
        ASSERT_FALSE(teacherSide.lastVolumes.isEmpty());
        EXPECT_TRUE(teacherSide.lastVolumes.first().userId.isEmpty());
        for (const ZQTRTCVolumeInfo& v : teacherSide.lastVolumes)
            EXPECT_LE(v.volume, 100u);
        EXPECT_LE(teacherSide.lastTotal, 100);
    }

    student.exitRoom();
    ASSERT_TRUE(studentSide.waitFor(QStringLiteral("exit 0")));
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("user left 5000000007 0")));
    EXPECT_TRUE(teacherSide.offMain);
    EXPECT_TRUE(studentSide.offMain);
}

TEST_F(TRTCCloudTest, EachPeriodBringsOneStatisticsReportAndTheLinksQualities) {
    teacher.startLocalPreview(nullptr);
    teacher.enterRoom(params(QStringLiteral("1"), room), ZQTRTCAppScene::VideoCall);
    student.startLocalPreview(nullptr);
    student.startLocalAudio();
    student.enterRoom(params(QStringLiteral("7"), room), ZQTRTCAppScene::VideoCall);
    // A report that carries the student's received video.
    const auto withStudent = [&] {
        // Each call locks, searches and returns a copy, so the checks below run on a report that
        // no callback can change. Early reports may list no remote user or show no frames yet, and
        // are skipped.
        QMutexLocker locker(&teacherSide.m_mutex);
        for (const ZQTRTCStatistics& s : teacherSide.statistics) {
            if (!s.remoteStatistics.isEmpty() && s.remoteStatistics.first().frameRate > 0)
                return std::optional<ZQTRTCStatistics>(s);
        }
        return std::optional<ZQTRTCStatistics>();
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return withStudent().has_value(); }));
    // Reports are only appended, so this second search finds the same first match that ended the
    // wait and the optional cannot be empty.
    const ZQTRTCStatistics s = *withStudent();
    ASSERT_EQ(s.remoteStatistics.size(), 1);
    EXPECT_EQ(s.remoteStatistics.first().userId, "7");
    EXPECT_GT(s.remoteStatistics.first().videoBitrate, 0u);
    EXPECT_GT(s.remoteStatistics.first().width, 0u);
    EXPECT_LE(s.remoteStatistics.first().finalLoss, 100u);
    ASSERT_EQ(s.localStatistics.size(), 1);
    EXPECT_EQ(s.localStatistics.first().streamType, ZQTRTCVideoStreamType::Big);
    EXPECT_GT(s.localStatistics.first().frameRate, 0u);
    EXPECT_LE(s.systemCpu, 100u);

    // Held to the end of the test, so no waitFor on teacherSide may be added after this line.
    QMutexLocker locker(&teacherSide.m_mutex);
    EXPECT_TRUE(teacherSide.localQuality.userId.isEmpty());
    EXPECT_GE(teacherSide.localQuality.quality, 1);
    EXPECT_LE(teacherSide.localQuality.quality, 6);
    ASSERT_EQ(teacherSide.remoteQuality.size(), 1);
    EXPECT_EQ(teacherSide.remoteQuality.first().userId, "7");
}

TEST_F(TRTCCloudTest, AnEntryTheRoomDoesNotTakeIsReportedAsMinus3301) {
    teacher.enterRoom(params(QStringLiteral("7"), room), ZQTRTCAppScene::VideoCall);
    ASSERT_TRUE(teacherSide.waitFor(QStringLiteral("entered")));
    // The room holds user 7 already.
    EXPECT_EQ(student.enterRoom(params(QStringLiteral("7"), room), ZQTRTCAppScene::VideoCall), 0);
    ASSERT_TRUE(studentSide.waitFor(QStringLiteral("enter -3301")));
    // Comparing the full list checks the order, error before entry result, and that nothing else
    // was reported. The call itself returned 0, so this refusal reaches the caller through the
    // delegate alone.
    EXPECT_EQ(studentSide.all(), (QStringList{"error -3301", "enter -3301"}));
    // In a room already: refused.
    EXPECT_EQ(teacher.enterRoom(params(QStringLiteral("7"), freshRoom()), ZQTRTCAppScene::VideoCall),
              ZQRtc::JoinRejected);
}

TEST_F(TRTCCloudTest, BadRoomsUsersAndParametersAreRefusedAtOnce) {
    struct Case {
        const char* name;
        ZQTRTCParams params;
        ZQTRTCAppScene scene;
    };
    // Each row has one thing wrong. 18446744073709551616 is 2 to the 64th, one more than the
    // largest quint64; "+7" is refused although a plain 7 is a good id.
    const Case cases[] = {
        {"room 0", params(QStringLiteral("7"), 0), ZQTRTCAppScene::VideoCall},
        {"no user", params(QString(), room), ZQTRTCAppScene::VideoCall},
        {"user 0", params(QStringLiteral("0"), room), ZQTRTCAppScene::VideoCall},
        {"user text", params(QStringLiteral("teacher"), room), ZQTRTCAppScene::VideoCall},
        {"signed user", params(QStringLiteral("+7"), room), ZQTRTCAppScene::VideoCall},
        {"user beyond 64 bits", params(QStringLiteral("18446744073709551616"), room),
         ZQTRTCAppScene::VideoCall},
        {"unknown scene", params(QStringLiteral("7"), room), ZQTRTCAppScene(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(student.enterRoom(c.params, c.scene), ZQRtc::InvalidArgument);
    }
    EXPECT_EQ(student.startRemoteView(QStringLiteral("x7"), nullptr), ZQRtc::InvalidArgument);
    EXPECT_EQ(student.muteRemoteAudio(QString(), true), ZQRtc::InvalidArgument);
    // Frame rate and bitrate stay the same in both calls, so the resolution alone decides: 57 is
    // refused and 56 is taken.
    ZQTRTCVideoEncParam unknownResolution;
    unknownResolution.videoResolution = 57;
    unknownResolution.videoFps = 15;
    unknownResolution.videoBitrate = 300;
    EXPECT_EQ(student.setVideoEncoderParam(unknownResolution), ZQRtc::InvalidArgument);
    unknownResolution.videoResolution = 56;
    EXPECT_EQ(student.setVideoEncoderParam(unknownResolution), 0);
    EXPECT_EQ(student.setCurrentCameraDevice(QStringLiteral("no-such-camera")), ZQRtc::InvalidArgument);
    EXPECT_EQ(student.setCurrentCameraDevice(QLatin1String(ZQRtc::TestPatternCameraId)), 0);
    EXPECT_EQ(student.setBGMVolume(401), ZQRtc::InvalidArgument);
    // A span in which the other side may hear of nothing.
    TestSupport::watchSpan(100);
    // A call refused for its arguments answers by return value only; neither an error nor an entry
    // result may reach the delegate.
    EXPECT_TRUE(studentSide.all().isEmpty());
}

TEST(TRTCCloudShared, TheSharedInstanceEndsWhenDestroyed) {
    ZQRtcSharedEngines engines;
    const std::shared_ptr<ZQTRTCCloud> first = engines.sharedTRTCCloud({300, 400, 300});
    EXPECT_EQ(engines.sharedTRTCCloud(), first);
    engines.destroyTRTCCloud();
    EXPECT_TRUE(first->isDestroyed());
    // The held pointer keeps the object alive after the shared engine is destroyed, so calling it
    // is legal. User and room are valid here, which leaves the destroyed state as the reason for
    // NotInitialized.
    EXPECT_EQ(first->enterRoom(params(QStringLiteral("7"), 5), ZQTRTCAppScene::VideoCall),
              ZQRtc::NotInitialized);
    const std::shared_ptr<ZQTRTCCloud> second = engines.sharedTRTCCloud({300, 400, 300});
    // `first` is still held, so the new engine cannot be placed at the same address and the
    // comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isDestroyed());
    engines.destroyTRTCCloud();
}

} // namespace
