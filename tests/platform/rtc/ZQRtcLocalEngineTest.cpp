// The local media engine: engines of one channel see each other through the
// hub, draw each other's pictures, hear each other's levels, measure what
// they send and receive, and refuse bad input without changing anything.
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "EngineEvents.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QMutex>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The path is fixed at build time from the source tree, so the tests run from any working
// directory. A clip put in its place must still report a duration of exactly 1000 and be loud
// enough for a level above 50, as tests below check both.
const QString kEngineTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

// One engine with its recorder.
struct RtcLocalEngineParty {
    // Parties meet only when they are given the same hub. The three default options suit most
    // tests here; the statistics test passes a longer first one because it counts frames.
    explicit RtcLocalEngineParty(std::shared_ptr<ZQRtcLocalHub> hub,
                                 ZQRtcLocalEngineOptions options = {300, 400, 300})
        : engine(std::move(hub), options) {
        // The observer is set before a test can call join, so even the earliest "joined" event is
        // recorded.
        engine.setObserver(&recorder);
        engine.enableVolumeIndication(100, 1);
    }
    // Detaching first means that nothing the engine does while it is torn down is reported to the
    // recorder.
    ~RtcLocalEngineParty() { engine.setObserver(nullptr); }
    // Declared before the engine, so it is built first and destroyed last: the engine never
    // outlives the observer it points to. Keep this order.
    EngineEvents recorder;
    ZQRtcLocalEngine engine;
};

// A random name keeps tests out of each other's channels. Id128 gives 32 hex digits without braces
// or dashes; the first 12 are kept, so a name is "room-" and 12 digits, 17 characters in all.
QString freshChannel() {
    return QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(RtcLocalEngine, TwoEnginesInAChannelSeeEachOtherJoinMuteSpeakAndLeave) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    const QString channel = freshChannel();
    RtcLocalEngineParty teacher(hub);
    RtcLocalEngineParty student(hub);
    ASSERT_EQ(teacher.engine.join(channel, 1), ZQRtc::Ok);
    // Waiting here fixes the order: the teacher is in the channel before the student asks to join,
    // so the checks below cover both a member who is told of a newcomer and a newcomer who is told
    // of a member.
    ASSERT_TRUE(teacher.recorder.waitFor("joined 1"));
    ASSERT_EQ(student.engine.join(channel, 7), ZQRtc::Ok);
    ASSERT_TRUE(student.recorder.waitFor("joined 7"));
    // Each sees the other, whoever came first.
    ASSERT_TRUE(teacher.recorder.waitFor("user joined 7"));
    ASSERT_TRUE(student.recorder.waitFor("user joined 1"));
    EXPECT_EQ(hub->members(channel), (QList<quint64>{1, 7}));

    student.engine.muteLocalAudio(true);
    student.engine.muteLocalVideo(true);
    ASSERT_TRUE(teacher.recorder.waitFor("audio muted 7 1"));
    ASSERT_TRUE(teacher.recorder.waitFor("video muted 7 1"));
    student.engine.muteLocalAudio(false);
    ASSERT_TRUE(teacher.recorder.waitFor("audio muted 7 0"));

    // The student speaks (a published mixing file); the teacher is silent.
    ASSERT_EQ(student.engine.startMixing(kEngineTone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.recorder.levelOf(7) > 50; }));
    // Id 0 stands for the engine's own sound in the levels, and 0 is silence. That differs from
    // -1, which means the user is not in the report at all.
    EXPECT_EQ(teacher.recorder.levelOf(0), 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return student.recorder.levelOf(0) > 50; }));
    EXPECT_EQ(student.recorder.levelOf(1), -1); // the silent side is not listed
    // Muted, the student is no longer heard; its own level still shows.
    student.engine.muteLocalAudio(true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return teacher.recorder.levelOf(7) == -1; }));
    EXPECT_GT(student.recorder.levelOf(0), 50);

    EXPECT_EQ(student.engine.leave(), ZQRtc::Ok);
    // The second number is the reason: 0 for a user who left, 1 for one whose connection was cut,
    // as in the cut connection test below.
    ASSERT_TRUE(teacher.recorder.waitFor("user offline 7 0"));
    EXPECT_FALSE(student.engine.isJoined());
    EXPECT_EQ(hub->members(channel), QList<quint64>{1});
    // Engine events are expected off the main thread, whereas pictures are expected on it, as the
    // view test checks.
    EXPECT_TRUE(teacher.recorder.offMain());
    EXPECT_TRUE(student.recorder.offMain());
}

TEST(RtcLocalEngine, ARemoteViewShowsTheOtherEnginesPatternInTheStreamAsked) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    const QString channel = freshChannel();
    RtcLocalEngineParty sender(hub);
    RtcLocalEngineParty receiver(hub);
    FakeRenderView preview;
    FakeRenderView remoteView;
    sender.engine.enableVideo(true);
    sender.engine.enableDualStream(true);
    sender.engine.setVideoEncoding({QSize(320, 240), 15, 300});
    // The two streams differ in size so that the size of a received picture tells which stream it
    // came from.
    sender.engine.setLowStreamEncoding({QSize(160, 120), 15, 65});
    sender.engine.setLocalView(ZQRtcVideoRenderRef(&preview), ZQRtcVideoRenderTarget::Hidden, true);
    // No channel is joined yet: the preview has to run on the camera alone.
    sender.engine.startPreview();
    ASSERT_TRUE(sender.recorder.waitFor("camera ready"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return preview.frames > 0; }));
    EXPECT_EQ(preview.last.size(), QSize(320, 240));

    // A view set before the user joins takes the user's pictures once there.
    ASSERT_EQ(receiver.engine.setRemoteView(5, ZQRtcVideoRenderRef(&remoteView), ZQRtcVideoRenderTarget::Fit),
              ZQRtc::Ok);
    receiver.engine.join(channel, 9);
    sender.engine.join(channel, 5);
    ASSERT_TRUE(TestSupport::waitFor([&] { return remoteView.frames > 2; }));
    EXPECT_EQ(remoteView.last.size(), QSize(320, 240));
    EXPECT_EQ(remoteView.lastMode, ZQRtcVideoRenderTarget::Fit);
    EXPECT_TRUE(remoteView.onMainThread);

    ASSERT_EQ(receiver.engine.setRemoteStream(5, ZQRtc::StreamType::Low), ZQRtc::Ok);
    // Pictures of the high stream may still arrive after the switch, so the test waits for the
    // first small one instead of checking the next picture.
    ASSERT_TRUE(TestSupport::waitFor([&] { return remoteView.last.size() == QSize(160, 120); }));

    // A view that goes away is simply no longer drawn into.
    auto* gone = new FakeRenderView;
    receiver.engine.setRemoteView(5, ZQRtcVideoRenderRef(gone), ZQRtcVideoRenderTarget::Fit);
    // The view is deleted while it is still set for user 5 and the sender is still sending, so the
    // next picture finds its target gone. A reference that kept a bare pointer would draw into
    // freed memory.
    delete gone;
    // A span in which frames would be drawn into the view that went away.
    TestSupport::watchSpan(300);
}

TEST(RtcLocalEngine, EachPictureOfThePreviewCarriesWhenTheCameraTookIt) {
    using Clock = std::chrono::steady_clock;
    // Notes, for each picture, when it was taken and when the view got it.
    class TimedView : public QObject, public ZQRtcVideoRenderTarget {
    public:
        // The list has no lock: it relies on pictures being handed to a view on the main thread,
        // the same one that reads the list in the test.
        void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode) override {
            // A null frame holds no picture and must not count towards the five the test waits
            // for.
            if (frame.isNull())
                return;
            pictures.append({frame.capturedAt(), Clock::now()});
        }
        struct Picture {
            std::optional<Clock::time_point> takenAt;
            Clock::time_point shownAt;
        };
        QList<Picture> pictures;
    };
    RtcLocalEngineParty party(std::make_shared<ZQRtcLocalHub>());
    TimedView preview;
    party.engine.enableVideo(true);
    party.engine.setVideoEncoding({QSize(320, 240), 15, 300});
    // Mirrored, as a preview is: the mirrored picture was taken when the camera's was.
    party.engine.setLocalView(ZQRtcVideoRenderRef(&preview), ZQRtcVideoRenderTarget::Hidden, true);
    // Read before the preview starts, so it is a lower bound for every capture time. Read
    // afterwards, it could be later than the first picture.
    const Clock::time_point started = Clock::now();
    party.engine.startPreview();
    ASSERT_TRUE(TestSupport::waitFor([&] { return preview.pictures.size() >= 5; }));
    // Empty for the first picture, which has nothing to be compared with; five pictures give at
    // least four comparisons.
    std::optional<TimedView::Picture> previous;
    for (const TimedView::Picture& picture : preview.pictures) {
        ASSERT_TRUE(picture.takenAt.has_value());
        EXPECT_GE(*picture.takenAt, started);
        EXPECT_LE(*picture.takenAt, picture.shownAt);
        // Each picture its own time, later than the one before.
        if (previous) {
            EXPECT_GT(*picture.takenAt, *previous->takenAt);
        }
        previous = picture;
    }
}

TEST(RtcLocalEngine, StatisticsFollowWhatIsSent) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    const QString channel = freshChannel();
    // Periods long enough to hold several frames even at 5 frames a second.
    RtcLocalEngineParty sender(hub, {600, 400, 300});
    RtcLocalEngineParty receiver(hub, {600, 400, 300});
    sender.engine.enableVideo(true);
    sender.engine.setVideoEncoding({QSize(320, 240), 15, 300});
    sender.engine.join(channel, 2);
    receiver.engine.join(channel, 3);
    // Waits until the newest report satisfies the condition. Having no report yet counts as not
    // satisfied, and a report from before a change of settings merely prolongs the wait, since the
    // conditions below exclude the earlier rates.
    const auto lastSent = [&](const std::function<bool(const ZQRtc::LocalVideoStats&)>& holds) {
        return TestSupport::waitFor([&] {
            const auto stats = sender.recorder.localVideoStats();
            return !stats.isEmpty() && holds(stats.last());
        });
    };
    ASSERT_TRUE(lastSent([](const auto& s) { return s.sentFrameRate >= 12 && s.sentBitrateKbps > 0; }));
    ASSERT_TRUE(TestSupport::waitFor([&] {
        const auto remote = receiver.recorder.remoteVideoStats();
        return !remote.isEmpty() && remote.last().uid == 2 && remote.last().rendererOutputFrameRate >= 10 &&
               remote.last().width == 320 && remote.last().receivedBitrateKbps > 0;
    }));

    sender.engine.setVideoEncoding({QSize(320, 240), 5, 300});
    // The range allows for a frame falling on either side of a period's edge. In 600 ms, 5 frames
    // a second make 3 frames; counting 2 or 4 instead gives about 3.3 or 6.7, both within 3 to 7.
    ASSERT_TRUE(lastSent([](const auto& s) { return s.sentFrameRate >= 3 && s.sentFrameRate <= 7; }));

    sender.engine.muteLocalVideo(true);
    // Muting must not end the reports: they go on, with both figures at zero.
    ASSERT_TRUE(lastSent([](const auto& s) { return s.sentFrameRate == 0 && s.sentBitrateKbps == 0; }));
}

TEST(RtcLocalEngine, BadInputIsRefusedAndChangesNothing) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    const QString channel = freshChannel();
    RtcLocalEngineParty party(hub);
    RtcLocalEngineParty other(hub);
    const QString camera = party.engine.currentDevice(ZQRtc::DeviceKind::Camera);
    EXPECT_EQ(party.engine.setDevice(ZQRtc::DeviceKind::Camera, QStringLiteral("no-such-camera")),
              ZQRtc::InvalidArgument);
    EXPECT_EQ(party.engine.setDevice(ZQRtc::DeviceKind::Microphone, QStringLiteral("no-such-microphone")),
              ZQRtc::InvalidArgument);
    EXPECT_EQ(party.engine.currentDevice(ZQRtc::DeviceKind::Camera), camera);

    ASSERT_EQ(party.engine.join(channel, 4), ZQRtc::Ok);
    ASSERT_TRUE(party.recorder.waitFor("joined 4"));
    // A second join is turned down by its return value, and the channel and id of the first must
    // stay as they were.
    EXPECT_EQ(party.engine.join(freshChannel(), 5), ZQRtc::JoinRejected);
    EXPECT_EQ(party.engine.channel(), channel);
    EXPECT_EQ(party.engine.uid(), 4u);

    // Nobody in the channel has id 99, and these three calls refuse an unknown user.
    EXPECT_EQ(party.engine.muteRemoteAudio(99, true), ZQRtc::InvalidArgument);
    EXPECT_EQ(party.engine.muteRemoteVideo(99, true), ZQRtc::InvalidArgument);
    EXPECT_EQ(party.engine.setRemoteStream(99, ZQRtc::StreamType::Low), ZQRtc::InvalidArgument);
    // Id 0 is refused, while setRemoteView takes another id before its user has joined, as the
    // view test shows.
    EXPECT_EQ(party.engine.setRemoteView(0, {}, ZQRtcVideoRenderTarget::Hidden), ZQRtc::InvalidArgument);

    // A user id the channel holds already: the channel does not take it.
    EXPECT_EQ(other.engine.join(channel, 4), ZQRtc::Ok);
    // The clash of ids comes as an event after join has returned Ok, so isJoined is read only
    // after this wait.
    ASSERT_TRUE(other.recorder.waitFor("error 10"));
    EXPECT_FALSE(other.engine.isJoined());
    EXPECT_EQ(hub->members(channel), QList<quint64>{4});
    EXPECT_FALSE(party.recorder.has("user joined 4"));
}

TEST(RtcLocalEngine, DevicesAreTheMachinesAndTheTestPattern) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    RtcLocalEngineParty party(hub);
    const QList<ZQRtc::Device> cameras = party.engine.devices(ZQRtc::DeviceKind::Camera);
    // The test pattern is added after the machine's cameras, so a machine without one still lists
    // a single entry. The assertion also guards the calls to last() below, which need a list that
    // is not empty.
    ASSERT_EQ(cameras.size(), QMediaDevices::videoInputs().size() + 1);
    EXPECT_EQ(cameras.last().id, QLatin1String(ZQRtc::TestPatternCameraId));
    EXPECT_EQ(party.engine.devices(ZQRtc::DeviceKind::Microphone).size(),
              QMediaDevices::audioInputs().size());
    EXPECT_EQ(party.engine.devices(ZQRtc::DeviceKind::Speaker).size(), QMediaDevices::audioOutputs().size());
    EXPECT_EQ(party.engine.setDevice(ZQRtc::DeviceKind::Camera, cameras.last().id), ZQRtc::Ok);
    EXPECT_EQ(party.engine.currentDevice(ZQRtc::DeviceKind::Camera), cameras.last().id);
}

TEST(RtcLocalEngine, ACutConnectionIsInterruptedThenLostAndComesBack) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    const QString channel = freshChannel();
    RtcLocalEngineParty a(hub);
    RtcLocalEngineParty b(hub);
    a.engine.join(channel, 11);
    b.engine.join(channel, 12);
    // Once b has seen user 11, a is known to be a member, so there is a link to cut.
    ASSERT_TRUE(b.recorder.waitFor("user joined 11"));
    // The own link's quality: down (6) while it is cut, as good as before once it is back.
    const auto ownQualityIs = [&](auto wanted) {
        return TestSupport::waitFor([&] {
            // Sending and receiving must both satisfy the condition in the same reading.
            const auto [tx, rx] = a.recorder.lastOwnQuality();
            return wanted(tx) && wanted(rx);
        });
    };
    const auto up = [](int q) { return q >= 1 && q <= 2; };
    ASSERT_TRUE(ownQualityIs(up));

    ASSERT_TRUE(hub->setLinkUp(channel, 11, false));
    ASSERT_TRUE(a.recorder.waitFor("interrupted"));
    EXPECT_TRUE(ownQualityIs([](int q) { return q == 6; }));
    ASSERT_TRUE(a.recorder.waitFor("lost"));
    ASSERT_TRUE(b.recorder.waitFor("user offline 11 1"));

    ASSERT_TRUE(hub->setLinkUp(channel, 11, true));
    ASSERT_TRUE(a.recorder.waitFor("rejoined 11"));
    EXPECT_TRUE(ownQualityIs(up));
    // The first join has already recorded this event once, so only a count of two proves that b
    // saw the return.
    ASSERT_TRUE(TestSupport::waitFor([&] { return b.recorder.all().count("user joined 11") == 2; }));
    EXPECT_TRUE(a.recorder.has("user joined 12"));
}

TEST(RtcLocalEngine, MixingPlaysOnTheEnginesClockAndReportsItsPosition) {
    const auto hub = std::make_shared<ZQRtcLocalHub>();
    RtcLocalEngineParty party(hub);
    ASSERT_EQ(party.engine.startMixing(kEngineTone, true, false, -1), ZQRtc::Ok);
    // The duration is polled because it need not be known as soon as startMixing returns.
    ASSERT_TRUE(TestSupport::waitFor([&] { return party.engine.mixingDuration() == 1000; }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return party.engine.mixingPosition() >= 200; }));
    party.engine.pauseMixing();
    // Read after the pause, not before it: any progress between the two calls would break the
    // exact comparison below.
    const int paused = party.engine.mixingPosition();
    // A span in which the paused mixing may not move.
    TestSupport::watchSpan(200);
    EXPECT_EQ(party.engine.mixingPosition(), paused);
    party.engine.resumeMixing();
    ASSERT_TRUE(TestSupport::waitFor([&] { return party.engine.mixingPosition() > paused; }));

    party.engine.startMixing(kEngineTone, true, false, 1);
    // From 700 a clip of 1000 has 300 left, so it soon ends. The next wait has to see the position
    // within that stretch, before it turns to NotReady.
    party.engine.setMixingPosition(700);
    ASSERT_TRUE(TestSupport::waitFor([&] { return party.engine.mixingPosition() >= 700; }));
    // Played once, the clip ends.
    ASSERT_TRUE(TestSupport::waitFor([&] { return party.engine.mixingPosition() == ZQRtc::NotReady; }));

    // A file that cannot be opened is not refused by the return value; the failure arrives later
    // as a warning.
    EXPECT_EQ(party.engine.startMixing(QStringLiteral("/no/such/file.mp3"), false, false, 1), ZQRtc::Ok);
    ASSERT_TRUE(party.recorder.waitFor("warning 701"));
    EXPECT_EQ(party.engine.mixingPosition(), ZQRtc::NotReady);
}

} // namespace
