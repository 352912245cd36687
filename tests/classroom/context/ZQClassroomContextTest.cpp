// The classroom context: classroom changes, the teacher sampler, the flag
// series, the summary for the teacher's test page, the kept web room, the
// audio cache it owns, and statistics stored from the engines' threads.
#include "classroom/context/ZQClassroomContext.h"

#include <QJsonDocument>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Records what the context asks of the audio cache.
class RecordingAudioFiles : public ZQAudioFileManager {
public:
    // Keeps a reference to the caller's list, not a copy, so the list must outlive this object:
    // even the destructor appends to it.
    explicit RecordingAudioFiles(QStringList& calls)
        : m_calls(calls) {}
    ~RecordingAudioFiles() override { m_calls << "destroyed"; }
    void downLoadAudioUrl(const QString& url) override { m_calls << "one " + url; }
    void downLoadArray(const QStringList& urls) override { m_calls << "list " + urls.join(','); }
    // The lookup is logged although the method is const, because constness does not reach through
    // the reference member. Only addresses ending in "cached.mp3" count as found, which lets a
    // test choose a hit or a miss by the address alone.
    std::optional<QString> filePathSearchByAudioUrl(const QString& url) const override {
        m_calls << "find " + url;
        return url.endsWith("cached.mp3") ? std::optional<QString>("/cache/cached.mp3") : std::nullopt;
    }
    void clearAllDownLoad() override { m_calls << "clear"; }

private:
    QStringList& m_calls;
};

class ClassroomContextTest : public testing::Test {
protected:
    // The first function captures the fixture and reads networkType when it is called, so a test
    // can change the network by assigning the member. A context built with it must not outlive the
    // fixture.
    ZQClassroomContext::Machine machine() {
        return {[this] { return networkType; }, [] { return QStringLiteral("TestBook1,1"); }};
    }

    // Declared before the context on purpose: members are destroyed in reverse order, so the list
    // is still alive when the context destroys its audio cache and that logs "destroyed".
    QStringList audioCalls;
    QString networkType = QStringLiteral("LAN(Ethernet,ethernet)");
    ZQClassroomContext context{std::make_unique<RecordingAudioFiles>(audioCalls), machine()};
};

// Keeps the order of the summary and any repeated key, so comparing the result with a list checks
// order and completeness at once.
QStringList keys(const ZQClassroomContext::LiveKitInfo& info) {
    QStringList result;
    for (const auto& [key, value] : info)
        result << key;
    return result;
}

// A missing key gives Undefined, which equals neither 0 nor false. A comparison with such a value
// therefore also proves that the key is present.
QJsonValue valueOf(const ZQClassroomContext::LiveKitInfo& info, const QString& key) {
    for (const auto& [k, value] : info) {
        if (k == key)
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

TEST_F(ClassroomContextTest, SettingTheSameClassroomAgainCountsAnEntryAndEmptiesTheStores) {
    context.setClassroomId("c1");
    context.setChannelId("channel");
    context.setSdkVersion("4.2");
    context.setTeacherId(3);
    context.storeInteruptInfo(1);
    context.storeFrameInfo(true);

    context.setClassroomId("c1");
    EXPECT_EQ(context.channelId(), "channel");
    EXPECT_EQ(context.sdkVersion(), "4.2");
    EXPECT_EQ(context.teacherId(), 3u);
    // Gathering empties the stores, so the three checks below share one summary. A second call
    // would show no interruption even if setClassroomId had kept it.
    const auto info = context.gatherLiveKitInfo();
    EXPECT_EQ(valueOf(info, "interviewerEnterTimes"), 2);
    EXPECT_EQ(valueOf(info, "agoraBreakTimes"), 0);
    EXPECT_FALSE(keys(info).contains("fpsState"));
}

TEST_F(ClassroomContextTest, AnotherClassroomStartsAfreshAndEarlierCountsStay) {
    context.setClassroomId("c1");
    context.setChannelId("channel");
    context.setSdkVersion("4.2");
    context.setTeacherId(3);
    // The sampler takes the fifth call, so it needs this many before teacherFps has a figure that
    // the change of classroom can clear.
    for (int i = 0; i < 5; ++i)
        context.recordFrAndBrForTeacher(30, 900);
    ASSERT_EQ(context.teacherFps(), 30);

    context.setClassroomId("c2");
    EXPECT_EQ(context.classroomId(), "c2");
    EXPECT_TRUE(context.channelId().isEmpty());
    EXPECT_TRUE(context.sdkVersion().isEmpty());
    EXPECT_EQ(context.teacherId(), 0u);
    EXPECT_EQ(context.teacherFps(), 0);
    EXPECT_EQ(context.teacherBps(), 0);
    EXPECT_EQ(valueOf(context.gatherLiveKitInfo(), "interviewerEnterTimes"), 1);

    // Entries are counted per classroom id: c2 began at 1, and coming back to c1 continues from
    // its earlier 1 to 2.
    context.setClassroomId("c1");
    EXPECT_EQ(valueOf(context.gatherLiveKitInfo(), "interviewerEnterTimes"), 2);
}

TEST_F(ClassroomContextTest, TheTeacherSamplerTakesEveryFifthCallAcrossClassrooms) {
    for (int i = 1; i <= 4; ++i)
        context.recordFrAndBrForTeacher(10 * i, 100 * i);
    EXPECT_EQ(context.teacherFps(), 0);
    EXPECT_EQ(context.teacherBps(), 0);
    // The fifth call alone is the sample. Were the four skipped calls averaged in, the result
    // would be 30 and 300 instead of 50 and 500.
    context.recordFrAndBrForTeacher(50, 500);
    EXPECT_EQ(context.teacherFps(), 50);
    EXPECT_EQ(context.teacherBps(), 500);

    // Neither a reset nor a new classroom restarts the count: the fifth call
    // after the last sample is the next one taken.
    for (int i = 0; i < 3; ++i)
        context.recordFrAndBrForTeacher(1, 1);
    // The average is dropped here while the call count, now at three, goes on. The next call is
    // the fourth and leaves 0; the one after it is the fifth and is sampled as 24 and 800.
    context.reset();
    context.setClassroomId("c2");
    context.recordFrAndBrForTeacher(1, 1);
    EXPECT_EQ(context.teacherFps(), 0);
    context.recordFrAndBrForTeacher(24, 800);
    EXPECT_EQ(context.teacherFps(), 24);
    EXPECT_EQ(context.teacherBps(), 800);

    // The average of the samples taken, in whole numbers.
    for (int i = 0; i < 5; ++i)
        context.recordFrAndBrForTeacher(25, 801);
    // Two samples count by now, 24 and 25 frames with bitrates 800 and 801. Their means 24.5 and
    // 800.5 lose the fraction.
    EXPECT_EQ(context.teacherFps(), 24);
    EXPECT_EQ(context.teacherBps(), 800);
}

TEST_F(ClassroomContextTest, OnlyTheTeachersRemoteVideoFeedsTheSampler) {
    // The id has to be set before the statistics arrive, since each one is matched against the
    // teacher known at that moment.
    context.setTeacherId(3);
    for (int i = 0; i < 5; ++i)
        context.recordRemoteVideoStats(8, {.delay = 40, .receivedBitrate = 700, .receivedFrameRate = 12});
    EXPECT_EQ(context.teacherFps(), 0);
    // Five reports are just enough for one sample. The received frame rate becomes teacherFps and
    // the received bitrate becomes teacherBps.
    for (int i = 0; i < 5; ++i)
        context.recordRemoteVideoStats(3, {.delay = 40, .receivedBitrate = 1200, .receivedFrameRate = 15});
    EXPECT_EQ(context.teacherFps(), 15);
    EXPECT_EQ(context.teacherBps(), 1200);
}

// In the rows of up to four flags a single true is enough, as in N, N, N, Y. In the longer rows
// four leading false flags make the series invalid even when four true ones follow, while three
// leave it valid. An empty series is invalid.
TEST(ClassroomContext, FlagSeriesValidity) {
    const bool N = false, Y = true;
    const struct {
        QList<bool> flags;
        bool valid;
    } cases[] = {
        {{}, false},
        {{N}, false},
        {{Y}, true},
        {{N, N, N}, false},
        {{N, Y}, true},
        {{N, N, N, N}, false},
        {{N, N, N, Y}, true},
        {{N, N, N, N, Y}, false},
        {{N, N, N, Y, Y}, true},
        {{Y, Y, Y, Y, Y}, true},
        {{N, N, N, Y, Y, Y, Y, Y}, true},
        {{N, N, N, N, Y, Y, Y, Y}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQClassroomContext::isDataValidIn(c.flags), c.valid)
            << QDebug::toString(c.flags).toStdString();
}

// The state is low when at least 70 percent of the samples are false, or when there are none.
// Seven of ten is exactly the limit and counts as low, six of ten does not, and three of four is
// 75 percent.
TEST_F(ClassroomContextTest, CaptureStateIsLowFromSeventyPercentAndConsumesTheSamples) {
    const bool N = false, Y = true;
    const struct {
        QList<bool> samples;
        bool low;
    } cases[] = {
        {{}, true},
        {{N, N, N, Y}, true},
        {{N, Y}, false},
        {{N, N, N, N, N, N, N, Y, Y, Y}, true},
        {{N, N, N, N, N, N, Y, Y, Y, Y}, false},
        {{Y}, false},
    };
    // All rows share one context, so they rely on captureVideoState emptying the samples.
    // Leftovers from one row would shift the percentage of the next.
    for (const auto& c : cases) {
        for (const bool sample : c.samples)
            context.saveCaptureState(sample);
        EXPECT_EQ(context.captureVideoState(), c.low) << QDebug::toString(c.samples).toStdString();
        // The samples were used up: nothing is left to judge by.
        EXPECT_TRUE(context.captureVideoState());
    }
}

TEST_F(ClassroomContextTest, SummaryOfEveryStoreInItsKeyOrder) {
    context.setClassroomId("c1");
    // One false and one true flag make a valid series, so fpsState is true. The three false bit
    // flags below give false, which is still reported, unlike a store without samples, whose key
    // is left out.
    context.storeFrameInfo(false);
    context.storeFrameInfo(true);
    for (int i = 0; i < 3; ++i)
        context.storeBitInfo(false);
    context.storeRxInfo(true);
    context.storeTxInfo(false);
    // Durations go in as seconds and come out as milliseconds: 1.25 + 0.5 is 1.75, reported as
    // 1750. Both values are exact in binary, so the comparison needs no tolerance.
    context.storeInteruptInfo(1.25);
    context.storeInteruptInfo(0.5);
    // Averages are taken per user first. User 1 has frame rates 10 and 20, giving 15, and bitrates
    // 100 and 300, giving 200; user 2 has one sample, 26 and 51.
    context.recordRemoteVideoStats(1, {.delay = 0, .receivedBitrate = 100, .receivedFrameRate = 10});
    context.recordRemoteVideoStats(1, {.delay = 0, .receivedBitrate = 300, .receivedFrameRate = 20});
    context.recordRemoteVideoStats(2, {.delay = 0, .receivedBitrate = 51, .receivedFrameRate = 26});
    // The local averages are cut as well: 15.5 frames become 15 and a bitrate of 500.5 becomes
    // 500.
    context.storeLocalVideoInfo({.sentBr = 500, .sentFr = 15});
    context.storeLocalVideoInfo({.sentBr = 501, .sentFr = 16});

    const auto info = context.gatherLiveKitInfo();
    EXPECT_EQ(keys(info), (QStringList{"fpsState", "bitRateState", "downstreamNetState", "upstreamNetState",
                                       "interviewerEnterTimes", "networkState", "agoraBreakDuration",
                                       "agoraBreakTimes", "downStreamFPS", "downstreamBitRate", "upstreamFPS",
                                       "upstreamBitRate", "DeviceInfo"}));
    EXPECT_EQ(valueOf(info, "fpsState"), true);
    EXPECT_EQ(valueOf(info, "bitRateState"), false);
    EXPECT_EQ(valueOf(info, "downstreamNetState"), true);
    EXPECT_EQ(valueOf(info, "upstreamNetState"), false);
    EXPECT_EQ(valueOf(info, "interviewerEnterTimes"), 1);
    EXPECT_EQ(valueOf(info, "networkState"), "LAN(Ethernet,ethernet)");
    EXPECT_EQ(valueOf(info, "agoraBreakDuration"), 1750);
    EXPECT_EQ(valueOf(info, "agoraBreakTimes"), 2);
    // Users' averages 15 and 26: their mean, cut; bitrates 200 and 51: their sum.
    EXPECT_EQ(valueOf(info, "downStreamFPS"), 20);
    EXPECT_EQ(valueOf(info, "downstreamBitRate"), 251);
    EXPECT_EQ(valueOf(info, "upstreamFPS"), 15);
    EXPECT_EQ(valueOf(info, "upstreamBitRate"), 500);
    EXPECT_EQ(valueOf(info, "DeviceInfo"), "TestBook1,1");
}

TEST_F(ClassroomContextTest, SummaryRightAfterCleaningHasOnlyTheAlwaysPresentKeys) {
    // The downstream figures and the interruptions are reported as 0 when nothing was stored,
    // whereas the four state keys and the upstream figures disappear. The order matters, because
    // it is compared as a list.
    const QStringList always{"networkState",  "agoraBreakDuration", "agoraBreakTimes",
                             "downStreamFPS", "downstreamBitRate",  "DeviceInfo"};
    // Puts a sample into every store that feeds the summary, so that an empty result afterwards
    // proves the stores were emptied and not merely unused.
    const auto fill = [this] {
        context.storeFrameInfo(true);
        context.storeBitInfo(true);
        context.storeRxInfo(true);
        context.storeTxInfo(true);
        context.storeInteruptInfo(2);
        context.recordRemoteVideoStats(1, {.delay = 0, .receivedBitrate = 100, .receivedFrameRate = 10});
        context.storeLocalVideoInfo({.sentBr = 500, .sentFr = 15});
    };
    // Checks the key list first, then that the figures present without samples are 0. A stale
    // sample would show up as an extra key or as a figure above 0.
    const auto expectEmpty = [&](const ZQClassroomContext::LiveKitInfo& info, const QStringList& expected) {
        EXPECT_EQ(keys(info), expected);
        for (const char* key :
             {"agoraBreakDuration", "agoraBreakTimes", "downStreamFPS", "downstreamBitRate"})
            EXPECT_EQ(valueOf(info, key), 0) << key;
    };

    // No classroom yet: no entry count either.
    fill();
    context.cleanLiveKitInfo();
    expectEmpty(context.gatherLiveKitInfo(), always);

    // Each summary covers the samples since the one before.
    context.setClassroomId("c1");
    fill();
    // Called only for its side effect of emptying the stores; the summary itself is dropped.
    context.gatherLiveKitInfo();
    QStringList withClassroom = always;
    // The entry count comes before networkState in the summary, so it is put in front. It belongs
    // to the classroom and survives the gathering.
    withClassroom.prepend("interviewerEnterTimes");
    expectEmpty(context.gatherLiveKitInfo(), withClassroom);
}

TEST_F(ClassroomContextTest, UnknownNetworkIsSpelledAsThePageExpects) {
    // Cleared before the second context is built, so that context never sees the fixture's LAN
    // text, whenever it asks for the network.
    networkType.clear();
    ZQClassroomContext noNetwork(std::make_unique<RecordingAudioFiles>(audioCalls), machine());
    // The text is compared letter for letter, so the spelling must stay as it is.
    EXPECT_EQ(valueOf(noNetwork.gatherLiveKitInfo(), "networkState"), "UNKOWN");
}

TEST_F(ClassroomContextTest, TheAudioCacheIsOwnedAndAskedThroughTheContext) {
    context.downLoadArray({"https://cdn.test/a.mp3", "https://cdn.test/b.mp3"});
    context.downLoadAudioUrl("https://cdn.test/c.mp3");
    // The answer is the cache's own path, passed on unchanged. A miss comes back as an empty
    // optional, not as an empty path.
    EXPECT_EQ(context.filePathSearchByAudioUrl("https://cdn.test/cached.mp3"), "/cache/cached.mp3");
    EXPECT_FALSE(context.filePathSearchByAudioUrl("https://cdn.test/other.mp3"));
    context.clearAllDownLoad();
    EXPECT_EQ(audioCalls,
              (QStringList{"list https://cdn.test/a.mp3,https://cdn.test/b.mp3", "one https://cdn.test/c.mp3",
                           "find https://cdn.test/cached.mp3", "find https://cdn.test/other.mp3", "clear"}));
    // A separate list, because the fixture's context outlives the test body and its "destroyed"
    // could not be checked here. The inner block ends the second context's life before the
    // comparison.
    QStringList ownCalls;
    { ZQClassroomContext owner(std::make_unique<RecordingAudioFiles>(ownCalls), machine()); }
    EXPECT_EQ(ownCalls, QStringList{"destroyed"});
}

TEST_F(ClassroomContextTest, TheWindowControllerIsHeldWeakly) {
    auto controller = std::make_unique<QObject>();
    // The test's unique_ptr stays the owner. Once it deletes the object, the context's pointer
    // reads as null instead of dangling.
    context.setMathController(controller.get());
    EXPECT_EQ(context.mathController(), controller.get());
    controller.reset();
    EXPECT_TRUE(context.mathController().isNull());
}

// A kept web room that counts how often it was destroyed; destroying it asks
// the context something, as a real room leaving the channel may.
class CountingRoom : public ZQReusableRoom {
public:
    explicit CountingRoom(ZQClassroomContext& context)
        : m_context(context) {}
    // Calls back into the context on purpose. If the context held a non-recursive lock here that
    // classroomId also takes, the test would hang. The context passes no completion, and the
    // counter would reveal a second destruction.
    void destroyRoom(std::function<void()> completion) override {
        ++destroyed;
        classroomSeen = m_context.classroomId();
        EXPECT_FALSE(completion);
    }
    int destroyed = 0;
    QString classroomSeen;

private:
    ZQClassroomContext& m_context;
};

class RoomSessionTest : public ClassroomContextTest {
protected:
    // The parsed event is dereferenced without a check, so the JSON given here must be one that
    // ZQJSEnterRoomEvent accepts.
    static ZQJSEnterRoomEvent enterRoom(const char* params) {
        return *ZQJSBridgeEvent::eventWithData<ZQJSEnterRoomEvent>(QJsonDocument::fromJson(params).object());
    }

    const ZQJSEnterRoomEvent roomA = enterRoom(
        R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT"}, "users": [{"uid": 1}, {"uid": 2}]})");
    // Same channel and engine, the same users in another order and one extra field. The kept room
    // must still match, so neither the order nor such fields may count.
    const ZQJSEnterRoomEvent reloadOfA = enterRoom(
        R"({"channel": "r1", "videoLine": {"sdkType": "TENCENT"}, "users": [{"uid": 2, "x": 9}, {"uid": 1}]})");
    // Differs from roomA in the engine alone, which is enough to make it another room.
    const ZQJSEnterRoomEvent otherEngine = enterRoom(
        R"({"channel": "r1", "videoLine": {"sdkType": "AGORA"}, "users": [{"uid": 1}, {"uid": 2}]})");
    // Shared ownership lets the fixture read the counters after the context has let go of a room.
    std::shared_ptr<CountingRoom> first = std::make_shared<CountingRoom>(context);
    std::shared_ptr<CountingRoom> second = std::make_shared<CountingRoom>(context);
};

TEST_F(RoomSessionTest, NoEarlierSessionDestroysNothing) {
    EXPECT_EQ(context.tryReusableSession(roomA), nullptr);
    context.resetRoomFacade();
    EXPECT_EQ(first->destroyed, 0);
}

TEST_F(RoomSessionTest, AReloadOfTheSameRoomTakesTheKeptRoomOver) {
    context.saveSessionWithEvent(roomA, first);
    EXPECT_EQ(context.tryReusableSession(reloadOfA), first);
    // Asked a second time because taking the room over does not use it up: it stays kept for
    // further reloads.
    EXPECT_EQ(context.tryReusableSession(roomA), first);
    // Saving the same room again keeps it running.
    context.saveSessionWithEvent(reloadOfA, first);
    EXPECT_EQ(first->destroyed, 0);
}

TEST_F(RoomSessionTest, ADifferentRoomDestroysTheKeptOneOnce) {
    context.setClassroomId("c1");
    context.saveSessionWithEvent(roomA, first);
    // A failed match is not a mere query: it destroys the kept room and forgets it before
    // answering null.
    EXPECT_EQ(context.tryReusableSession(otherEngine), nullptr);
    EXPECT_EQ(first->destroyed, 1);
    // The context was free to answer while the room was leaving.
    EXPECT_EQ(first->classroomSeen, "c1");
    // It is forgotten: the same room again finds nothing and destroys nothing more.
    EXPECT_EQ(context.tryReusableSession(roomA), nullptr);
    EXPECT_EQ(first->destroyed, 1);
}

TEST_F(RoomSessionTest, SavingAnotherOrNoRoomDestroysTheKeptOne) {
    context.saveSessionWithEvent(roomA, first);
    context.saveSessionWithEvent(otherEngine, second);
    EXPECT_EQ(first->destroyed, 1);
    EXPECT_EQ(context.tryReusableSession(otherEngine), second);

    // Saving null ends the kept session and leaves nothing to reuse, even for the event it was
    // saved with.
    context.saveSessionWithEvent(otherEngine, nullptr);
    EXPECT_EQ(second->destroyed, 1);
    EXPECT_EQ(context.tryReusableSession(otherEngine), nullptr);

    context.saveSessionWithEvent(roomA, first);
    context.resetRoomFacade();
    // The same object was already destroyed once above, so the reset brings its counter from 1 to
    // 2.
    EXPECT_EQ(first->destroyed, 2);
    EXPECT_EQ(context.tryReusableSession(roomA), nullptr);
}

TEST_F(RoomSessionTest, TheKeptEventDoesNotHoldThePagesReply) {
    ZQJSEnterRoomEvent event = roomA;
    auto page = std::make_shared<int>(0);
    // The function holds a second reference to page, standing in for the page's reply. A handler
    // stored in the context would keep that reference alive.
    event.handler = [page](const QJsonValue&) {};
    context.saveSessionWithEvent(event, first);
    // Drops the reference held by the local event, so a count of 1 means that the context's copy
    // has none.
    event.handler = nullptr;
    EXPECT_EQ(page.use_count(), 1);
}

// Engine threads store samples while the main thread summarises: every sample
// is in exactly one summary.
TEST_F(ClassroomContextTest, SummariesTakenWhileEnginesStoreMissNoSample) {
    constexpr int threads = 4;
    constexpr int samplesEach = 3000;
    std::atomic<int> running{threads};
    std::vector<std::thread> engines;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // rest is captured by reference, which holds because the threads are joined before the
        // function returns.
        engines.emplace_back([&, t] {
            for (int i = 0; i < samplesEach; ++i) {
                context.storeInteruptInfo(0.5);
                context.storeLocalVideoInfo({.sentBr = 400, .sentFr = 10});
                // Each thread reports its own user id, so several users are added and updated at
                // the same time.
                context.recordRemoteVideoStats(quint64(t + 1),
                                               {.delay = 1, .receivedBitrate = 100, .receivedFrameRate = 20});
                context.storeFrameInfo(true);
                context.saveCaptureState(true);
            }
            --running;
        });
    }
    qint64 interruptions = 0;
    int summaries = 0;
    // Takes one summary and adds up its interruptions. Every interruption lasts 0.5 seconds, so
    // the duration must be 500 times the count, which fails if the two are read at different
    // moments.
    const auto take = [&] {
        const auto info = context.gatherLiveKitInfo();
        const qint64 times = valueOf(info, "agoraBreakTimes").toInteger();
        interruptions += times;
        ++summaries;
        // Each summary is whole: its figures come from one moment.
        EXPECT_EQ(valueOf(info, "agoraBreakDuration").toInteger(), times * 500);
        // The key is missing when no local sample arrived since the previous summary, so it is
        // checked only if present. All samples are 10, hence so is any average.
        if (keys(info).contains("upstreamFPS")) {
            EXPECT_EQ(valueOf(info, "upstreamFPS"), 10);
        }
        // Consumed at the same time as they are stored.
        context.captureVideoState();
    };
    while (running > 0)
        take();
    for (std::thread& engine : engines)
        engine.join();
    // Collects what was stored after the last summary in the loop. It must follow the joins, or
    // late samples would be missing from the total of 4 * 3000 = 12000.
    take();
    EXPECT_EQ(interruptions, qint64(threads) * samplesEach) << summaries << " summaries";
}

// The main thread changes the classroom amid the engines' samples: the
// entry counts and the teacher's figures stay whole, and the sampler loses no
// call.
TEST_F(ClassroomContextTest, ClassroomChangesAmidSamplesKeepTheFiguresWhole) {
    constexpr int threads = 4;
    constexpr int callsEach = 2500; // a multiple of five over all threads
    std::atomic<int> running{threads};
    std::vector<std::thread> engines;
    for (int t = 0; t < threads; ++t) {
        engines.emplace_back([&] {
            for (int i = 0; i < callsEach; ++i) {
                context.recordFrAndBrForTeacher(30, 3000);
                context.storeInteruptInfo(0.5);
            }
            --running;
        });
    }
    QHash<QString, qint64> entries;
    qint64 interruptions = 0;
    // Runs at least ten rounds even if the engines finish early. Odd and even rounds use different
    // ids, so each round really changes the classroom.
    for (int round = 0; running > 0 || round < 10; ++round) {
        const QString id = round % 2 ? "a" : "b";
        context.setClassroomId(id);
        ++entries[id];
        // An engine may complete a sample between the two reads, so one figure can be 0 while the
        // other is set. Each is therefore checked alone.
        const qint64 fps = context.teacherFps();
        const qint64 bps = context.teacherBps();
        EXPECT_TRUE(fps == 0 || fps == 30) << fps;
        EXPECT_TRUE(bps == 0 || bps == 3000) << bps;
        const auto info = context.gatherLiveKitInfo();
        EXPECT_EQ(valueOf(info, "interviewerEnterTimes"), entries.value(id));
        const qint64 times = valueOf(info, "agoraBreakTimes").toInteger();
        EXPECT_EQ(valueOf(info, "agoraBreakDuration").toInteger(), times * 500);
        interruptions += times;
    }
    for (std::thread& engine : engines)
        engine.join();
    // Only an upper bound holds: changing the classroom discards samples that were not yet
    // summarised, and nothing gathers the rest after the joins.
    EXPECT_LE(interruptions, qint64(threads) * callsEach);

    // Every call was counted: the next sample is exactly the fifth call from here.
    context.setClassroomId("after");
    // The 10000 calls end exactly on a sample, so four more must give nothing. Had one call been
    // lost, the count would stand at four and the first call here would already be sampled.
    for (int i = 0; i < 4; ++i)
        context.recordFrAndBrForTeacher(7, 70);
    EXPECT_EQ(context.teacherFps(), 0);
    context.recordFrAndBrForTeacher(7, 70);
    EXPECT_EQ(context.teacherFps(), 7);
    EXPECT_EQ(context.teacherBps(), 70);
}

} // namespace
