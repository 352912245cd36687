// The statistics helper of a media session: its windows and samples, the
// quality flags it judges on the trace tick, the records it sends and the
// system quality it reports, with the engines' figures as they come, bad ones
// included.
#include "media/stats/ZQLiveKitQosHelper.h"
#include "MediaTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The text is wrapped in brackets because a JSON document here has an array or object at its top.
// That lets a test write a bare number as well as an object; text that does not parse comes back
// as an undefined value.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Wrapped in an array for the same reason as in json(), so failure messages show the value between
// brackets.
std::string text(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// Stands in for the media session that owns the helper: it supplies the engine version and keeps
// each event it is sent. Being a QObject, it can be destroyed while a helper still points to it,
// which one of the tests does.
class Owner : public QObject, public ZQQosHelperProtocol {
public:
    QString version = QStringLiteral("4.2.0");
    QList<ZQLiveKitEvent> events;
    QString getVersion() const override { return version; }
    void livKitCallback(const ZQLiveKitEvent& event) override { events.append(event); }
    QJsonObject lastPayload() const {
        // With no event yet the result is an empty object, so a comparison fails cleanly instead
        // of reading past an empty list.
        return events.isEmpty() ? QJsonObject() : events.last().obj.toJsonObject();
    }
};

class QosHelperTest : public ::testing::Test {
protected:
    // The role is not fixed here: the helper reads it through the services, so a login after this
    // call still changes what it samples.
    std::unique_ptr<ZQLiveKitQosHelper> makeHelper(qint64 type = ZQLiveKitQosHelper::Agora) {
        auto helper =
            std::make_unique<ZQLiveKitQosHelper>(4242, QStringLiteral("chan-9"), type, media.services());
        helper->setDelegate(&owner);
        return helper;
    }

    // A local statistic sampled: the third of three equal reports is kept.
    void sampleLocal(ZQLiveKitQosHelper& helper, double bitrate, double frameRate) {
        // Three calls are one full turn of the sampling count, so exactly one of them is kept
        // wherever the count stood before. Equal figures make it irrelevant which one.
        for (int i = 0; i < 3; ++i)
            helper.saveLocalVideoStats(bitrate, frameRate);
    }

    // The fields of the last whole record handed to the QoS sink.
    QJsonObject lastRecord() {
        // The sink may be handed a null pointer when no record could be made, hence the test
        // before the dereference.
        const QList<ZQQosEventPtr> records = media.env.qos.events();
        return records.isEmpty() || !records.last() ? QJsonObject() : records.last()->params;
    }

    MediaTestServices media;
    Owner owner;
};

TEST_F(QosHelperTest, NetworkQualityKeepsTheLastFivePerUserAndFilesTheOwnUnderItsId) {
    auto helper = makeHelper();
    // The pairs run from (1,5) to (6,0). The window holds five, so (1,5) drops out of the report
    // below, which starts at (2,4).
    for (int quality = 1; quality <= 6; ++quality)
        helper->saveNetworkForUser(7, quality, 6 - quality);
    // Uid 0 means the own user; the report must show it under 4242, both as the key and in the
    // entry.
    helper->saveNetworkForUser(0, 2, 3);
    // This list is not cut to five per user: six entries of user 7 and one of the own user make
    // seven.
    EXPECT_EQ(helper->networkArray().size(), 7);

    helper->heartBeat();
    EXPECT_TRUE(helper->networkArray().isEmpty());
    ASSERT_EQ(owner.events.size(), 1);
    EXPECT_EQ(owner.events[0].eventType, ZQLiveKitEvent::SystemQuality);
    EXPECT_EQ(
        owner.lastPayload()["network"],
        json(R"({"7": [{"txQuality": 2, "rxQuality": 4, "uid": 7}, {"txQuality": 3, "rxQuality": 3, "uid": 7},
                             {"txQuality": 4, "rxQuality": 2, "uid": 7}, {"txQuality": 5, "rxQuality": 1, "uid": 7},
                             {"txQuality": 6, "rxQuality": 0, "uid": 7}],
                       "4242": [{"txQuality": 2, "rxQuality": 3, "uid": 4242}]})"))
        << text(owner.lastPayload()["network"]);

    // The windows empty at each report; the users stay.
    helper->heartBeat();
    // The keys of known users remain with empty lists, unlike a helper that never got a network
    // quality, whose report has no "network" at all.
    EXPECT_EQ(owner.lastPayload(),
              json(R"({"network": {"7": [], "4242": []}, "cpu": [], "mem": []})").toObject());
}

TEST_F(QosHelperTest, BeforeAnyNetworkQualityTheReportHasNoNetwork) {
    auto helper = makeHelper();
    helper->heartBeat();
    ASSERT_EQ(owner.events.size(), 1);
    // The processor and memory lists are present even when empty; only the network part depends on
    // earlier reports.
    EXPECT_EQ(owner.lastPayload(), json(R"({"cpu": [], "mem": []})").toObject());
}

// The four flags as the classroom context's summary shows a single one: true
// when the flag was yes, false when no, missing when none was stored.
TEST_F(QosHelperTest, QualityFlagsAreJudgedOnTheTick) {
    // The four lists are fed as reports in order. The flags are JSON text, and a key left out
    // means that the flag must not be stored at all.
    struct Case {
        const char* name;
        QList<double> frameRates, bitRates, sending, receiving;
        const char* flags;
    };
    // A flag is false once more than 0.7 of its values are bad. Bad means under 13 frames, under
    // 201 for the bitrate, or a network quality of 4 and more. In "sevenOfTenBadStillHolds"
    // sending has 7 bad of 10, exactly 0.7, and stays true; receiving has 8 of 10 and turns false.
    // In "justBelowThresholds" all four values are bad.
    const Case cases[] = {
        {"twoThirdsGood",
         {20, 20, 10},
         {300, 300, 100},
         {1, 2, 4, 5},
         {4, 5, 6, 1},
         R"({"fpsState": true, "bitRateState": true, "upstreamNetState": true, "downstreamNetState": false})"},
        // The bad share of 2/3 is still under 0.7.
        {"oneThirdGood",
         {10, 10, 20},
         {100, 100, 300},
         {},
         {},
         R"({"fpsState": true, "bitRateState": true})"},
        {"oneQuarterGood",
         {10, 10, 10, 20},
         {100, 100, 100, 300},
         {},
         {},
         R"({"fpsState": false, "bitRateState": false})"},
        {"thresholdsCountAsGood",
         {13, 13, 10, 10},
         {201, 201, 100, 100},
         {},
         {},
         R"({"fpsState": true, "bitRateState": true})"},
        {"justBelowThresholds",
         {12.9, 12.9, 10, 10},
         {200.9, 200.9, 100, 100},
         {},
         {},
         R"({"fpsState": false, "bitRateState": false})"},
        {"sevenOfTenBadStillHolds",
         {},
         {},
         {4, 5, 6, 4, 5, 6, 4, 1, 2, 3},
         {4, 5, 6, 4, 5, 6, 4, 5, 2, 3},
         R"({"upstreamNetState": true, "downstreamNetState": false})"},
        {"nothingReported", {}, {}, {}, {}, R"({})"},
    };
    // Rows share the classroom context but expect no flag from an earlier row, as
    // "nothingReported" shows, so they depend on reading the summary leaving no flags behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new helper for each row starts with empty sample lists, so the shares are taken over
        // this row's values alone.
        auto helper = makeHelper();
        // The longer list sets the number of rounds, and a missing figure is filled with a good
        // one, 300 or 20.
        for (qsizetype i = 0; i < std::max(c.frameRates.size(), c.bitRates.size()); ++i)
            sampleLocal(*helper, c.bitRates.value(i, 300), c.frameRates.value(i, 20));
        for (qsizetype i = 0; i < std::max(c.sending.size(), c.receiving.size()); ++i)
            helper->saveNetworkForUser(7, c.sending.value(i), c.receiving.value(i));
        // The flags are judged and stored only on the tick; reading the summary before it would
        // show none.
        helper->heartBeat();
        const QJsonObject summary = media.summary();
        const QJsonObject expected = json(c.flags).toObject();
        for (const char* key : {"fpsState", "bitRateState", "upstreamNetState", "downstreamNetState"}) {
            // A missing key reads as undefined on both sides, so a flag stored without need fails
            // just like a wrong one.
            EXPECT_EQ(summary.value(key), expected.value(key)) << key;
        }
    }
}

TEST_F(QosHelperTest, EveryThirdLocalStatisticIsSampledAcrossHelpersAndEachReachesTheContext) {
    auto first = makeHelper();
    auto second = makeHelper();
    // The count is shared between the helpers: these calls are the first and second, and the
    // third, made on the first helper, is the one sampled. A count per helper would have sampled
    // nothing here.
    first->saveLocalVideoStats(100, 10);
    second->saveLocalVideoStats(200, 20);
    EXPECT_TRUE(first->lVideoStatusArr().isEmpty());
    EXPECT_TRUE(second->lVideoStatusArr().isEmpty());
    first->saveLocalVideoStats(300, 30);
    EXPECT_EQ(first->lVideoStatusArr(), json(R"([{"sentBr": 300, "sentFr": 30}])").toArray());
    EXPECT_TRUE(second->lVideoStatusArr().isEmpty());

    const QJsonObject summary = media.summary();
    // The means of 10, 20, 30 and of 100, 200, 300: figures that were not sampled reach the
    // context as well.
    EXPECT_EQ(summary["upstreamFPS"], 20);
    EXPECT_EQ(summary["upstreamBitRate"], 200);
}

TEST_F(QosHelperTest, ATeachersCaptureStateIsAboveTwelveFramesASecond) {
    media.loginTeacher();
    auto helper = makeHelper();
    // A single report is enough, because the capture state is judged on each one and not only on
    // the sampled third. Twelve frames still count as low, thirteen do not.
    helper->saveLocalVideoStats(300, 12);
    EXPECT_TRUE(media.classroom.captureVideoState()); // low video
    helper->saveLocalVideoStats(300, 13);
    EXPECT_FALSE(media.classroom.captureVideoState());
}

TEST_F(QosHelperTest, AStudentSamplesOnlyTheTeachersUnmutedStreamButTheContextGetsEveryStream) {
    auto helper = makeHelper();
    // The uid comes last here but first in saveAudioQuality(). User 9 is not the teacher, so
    // nothing is sampled.
    helper->saveRemoteVideoStats(500, 15, 0, 320, 240, 9);
    helper->saveAudioQuality(9, 1, 20, 0);
    EXPECT_TRUE(helper->rVideoStatusArr().isEmpty());
    EXPECT_TRUE(helper->rAudioStatusArr().isEmpty());
    // The context's figure comes from the very report that was left out of the samples.
    EXPECT_EQ(media.summary()["downStreamFPS"], 15);

    // User 1 is the teacher. While the video is muted its figures are not sampled, and lifting the
    // mute starts the sampling again.
    helper->videoMute(true, 1);
    helper->saveRemoteVideoStats(400, 14, 0, 320, 240, 1);
    EXPECT_TRUE(helper->rVideoStatusArr().isEmpty());
    helper->videoMute(false, 1);
    helper->saveRemoteVideoStats(400, 14, 0, 320, 240, 1);
    helper->saveAudioQuality(1, 2, 30, 5);
    // Must hold before the first element is read.
    ASSERT_EQ(helper->rVideoStatusArr().size(), 1);
    const QJsonObject sample = helper->rVideoStatusArr()[0].toObject();
    // The time comes from the real clock, so it is only checked to within five seconds and then
    // removed, leaving the rest for an exact comparison.
    EXPECT_NEAR(sample["event_time"].toDouble(), double(QDateTime::currentMSecsSinceEpoch()), 5000);
    QJsonObject withoutTime = sample;
    withoutTime.remove("event_time");
    EXPECT_EQ(withoutTime,
              json(R"({"uid": 1, "delay": 0, "w": 320, "h": 240, "br": 400, "fr": 14})").toObject());
    ASSERT_EQ(helper->rAudioStatusArr().size(), 1);
    EXPECT_EQ(helper->rAudioStatusArr()[0].toObject()["lost"], 5);

    // A teacher samples everyone.
    media.loginTeacher();
    // The same call with the same helper was skipped at the start; now that the own user is a
    // teacher it adds a second sample.
    helper->saveRemoteVideoStats(500, 15, 0, 320, 240, 9);
    helper->saveAudioQuality(9, 1, 20, 0);
    EXPECT_EQ(helper->rVideoStatusArr().size(), 2);
    EXPECT_EQ(helper->rAudioStatusArr().size(), 2);
}

TEST_F(QosHelperTest, TheTraceRecordCarriesTheSamplesOfThePeriodAndEmptiesThem) {
    // The expected fields are a subset: only the keys named are compared, and a null says that the
    // key must be absent from the record.
    struct Case {
        const char* name;
        qint64 type;
        QList<double> frameRates;
        const char* fields; // null members must be missing
        const char* kind;   // null: nothing recorded
    };
    // The frame state is 1 only when the mean of the period's samples is above 12: 12 and 12 give
    // 0, while 12 and 13 give 12.5 and so 1. Without samples there is no mean, and both fields are
    // left out instead of being sent as 0.
    const Case cases[] = {
        {"agoraAverage12",
         ZQLiveKitQosHelper::Agora,
         {12, 12},
         R"({"sub_event": "AGORA_REALTIME_TRACE", "event": "AGORA", "agora_channel_id": "chan-9",
             "agora_sdk_version": "4.2.0", "agora_network_upload_rate": 2, "agora_network_download_rate": 3,
             "local_videoState": [{"sentBr": 300, "sentFr": 12}, {"sentBr": 300, "sentFr": 12}],
             "local_videoFrameState": 0, "classroom_id": "room-77", "user_id": 4242})",
         "ZQAgoraQosEvent"},
        {"tencentAverage12_5",
         ZQLiveKitQosHelper::Tencent,
         {12, 13},
         R"({"sub_event": "TENCENT_REALTIME_TRACE", "event": "TENCENT", "local_videoFrameState": 1})",
         "ZQTencentQosEvent"},
        {"noLocalSamples",
         ZQLiveKitQosHelper::Agora,
         {},
         R"({"local_videoState": null, "local_videoFrameState": null})",
         "ZQAgoraQosEvent"},
        {"unknownEngine", 3, {12}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.env.qos.clear();
        auto helper = makeHelper(c.type);
        // Each listed rate becomes exactly one sample, so {12, 13} gives two.
        for (const double frameRate : c.frameRates)
            sampleLocal(*helper, 300, frameRate);
        helper->saveNetworkForUser(7, 2, 3);
        helper->heartBeat();
        // Checked before the branch on purpose: the samples must also go for the unknown engine,
        // which records nothing, or they would pile up from tick to tick.
        EXPECT_TRUE(helper->lVideoStatusArr().isEmpty());
        if (!c.kind) {
            EXPECT_TRUE(media.env.qos.events().isEmpty());
            continue;
        }
        // Stops the row here when there is no record, since the next line reads the first one.
        ASSERT_EQ(media.env.qos.events().size(), 1);
        EXPECT_EQ(media.env.qos.events()[0]->eventClass, QString::fromLatin1(c.kind));
        const QJsonObject record = lastRecord();
        const QJsonObject expected = json(c.fields).toObject();
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A null in the expected text is a marker and not a value; comparing it directly would
            // ask for a JSON null in the record.
            if (it.value().isNull())
                EXPECT_FALSE(record.contains(it.key())) << it.key().toStdString();
            else
                EXPECT_EQ(record[it.key()], it.value())
                    << it.key().toStdString() << " " << text(record[it.key()]);
        }
    }
}

TEST_F(QosHelperTest, RemoteSamplesGoWithTheTraceAndAreEmptiedEvenWhenNoRecordCanBeMade) {
    auto helper = makeHelper();
    helper->saveRemoteVideoStats(400, 14, 0, 320, 240, 1);
    helper->saveAudioQuality(1, 2, 30, 5);
    // The last argument asks for the samples to go along with the record and to be emptied
    // afterwards.
    helper->recordQosAgora("AGORA_REALTIME_TRACE", {}, true);
    EXPECT_EQ(lastRecord()["agora_videoState"].toArray().size(), 1);
    EXPECT_EQ(lastRecord()["agora_audioState"].toArray().size(), 1);

    // Nobody logged in: no record, the samples go all the same.
    media.env.login(0, ZQUserManager::Student);
    media.env.qos.clear();
    helper->saveRemoteVideoStats(400, 14, 0, 320, 240, 1);
    helper->recordQosAgora("AGORA_REALTIME_TRACE", {}, true);
    ASSERT_EQ(media.env.qos.events().size(), 1);
    // The sink is still called once, with a null pointer, so a receiver has to test the pointer
    // before using it.
    EXPECT_FALSE(media.env.qos.events()[0]);
    // If the samples stayed, they would grow while nobody is logged in and then be sent under the
    // next user.
    EXPECT_TRUE(helper->rVideoStatusArr().isEmpty());
}

TEST_F(QosHelperTest, AnEngineRecordTakesTheCallersFieldsAndLeavesTheSamples) {
    auto helper = makeHelper();
    sampleLocal(*helper, 300, 20);
    // An empty version must leave the field out of the record instead of sending an empty text.
    owner.version.clear();
    // Without the third argument the record is a single engine event: it takes the caller's fields
    // but neither carries nor empties the samples.
    helper->recordQosAgora("AGORA_JOIN_CHANNEL", {{"extra", QJsonObject{{"uid", 4242}}}});
    const QJsonObject record = lastRecord();
    EXPECT_EQ(record["sub_event"], "AGORA_JOIN_CHANNEL");
    EXPECT_EQ(record["extra"], json(R"({"uid": 4242})"));
    EXPECT_FALSE(record.contains("agora_sdk_version"));
    EXPECT_FALSE(record.contains("local_videoState"));
    // The sample is still there for the next trace tick.
    EXPECT_EQ(helper->lVideoStatusArr().size(), 1);
}

TEST_F(QosHelperTest, EveryThirdCpuFigureIsSampledWithTheMemory) {
    auto helper = makeHelper();
    // Calls 3 and 6 are sampled, and the memory is read at that moment, giving 303 and 306. The
    // memory changes before each call so that a reading taken at another time would show.
    for (int figure = 1; figure <= 7; ++figure) {
        media.memoryMiB = 300 + figure;
        helper->reportRtcStats(figure);
    }
    // The latest figure is kept apart from the samples, so it is 7 although the seventh call was
    // not sampled.
    EXPECT_EQ(helper->totalCpuUsage(), 7);
    helper->heartBeat();
    EXPECT_EQ(owner.lastPayload(), json(R"({"cpu": [3, 6], "mem": [303, 306]})").toObject());
    // An engine without a figure clears the latest one, so that an old value is not taken for a
    // current one.
    helper->reportRtcStats(std::nullopt);
    EXPECT_FALSE(helper->totalCpuUsage());
    helper->heartBeat();
    EXPECT_EQ(owner.lastPayload(), json(R"({"cpu": [], "mem": []})").toObject());
}

TEST_F(QosHelperTest, DropRecordsCarryTheLastCpuFigure) {
    auto helper = makeHelper();
    // Recorded before any processor figure is known, so the entry must have no parameters at all
    // rather than a usage of 0.
    helper->recordQoSEvent("AGORA_DROP_CONNECTION");
    // One report is enough: the drop record takes the latest figure, not a sampled one.
    helper->reportRtcStats(37.5);
    helper->recordQoSEvent("AGORA_DROP_RECONNECT");
    const auto entries = media.env.qos.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].kind, RecordingQosSink::Entry::Classroom);
    EXPECT_EQ(entries[0].subEvent, "AGORA_DROP_CONNECTION");
    EXPECT_TRUE(entries[0].params.isEmpty());
    EXPECT_EQ(entries[1].subEvent, "AGORA_DROP_RECONNECT");
    EXPECT_EQ(entries[1].params, json(R"({"cpu_usage": 37.5})").toObject());
}

TEST_F(QosHelperTest, AnInterruptionIsStoredOnceWithItsLength) {
    auto helper = makeHelper();
    // A resume without an interruption before it must not count as a break.
    helper->liveKitResume();
    EXPECT_EQ(media.summary()["agoraBreakTimes"], 0);

    helper->liveKitInterupt();
    // The start is kept in seconds on the test clock, which stands at 1000.
    EXPECT_EQ(helper->liveInterupt(), 1000);
    media.seconds = 1002.5;
    helper->liveKitResume();
    // The second resume finds the start already back at 0, so it adds neither a break nor a
    // length.
    helper->liveKitResume();
    EXPECT_EQ(helper->liveInterupt(), 0);
    const QJsonObject summary = media.summary();
    EXPECT_EQ(summary["agoraBreakTimes"], 1);
    // From 1000 to 1002.5 seconds is 2.5 seconds, stored as 2500 milliseconds.
    EXPECT_EQ(summary["agoraBreakDuration"], 2500);
}

TEST_F(QosHelperTest, WithoutItsOwnerTheHelperStillEmptiesItsLists) {
    auto helper = makeHelper();
    {
        Owner shortLived;
        // This owner is destroyed at the end of the block while the helper lives on. The helper
        // must notice that by itself, as nobody resets the delegate.
        helper->setDelegate(&shortLived);
    }
    EXPECT_FALSE(helper->delegate());
    helper->saveNetworkForUser(7, 1, 1);
    helper->reportRtcStats(1);
    helper->reportRtcStats(2);
    // The third figure is the sampled one, so there is an entry for the heartbeat to empty.
    helper->reportRtcStats(3);
    helper->heartBeat();
    // The fixture's owner was replaced as delegate, so it must not receive the report either.
    EXPECT_TRUE(owner.events.isEmpty());
    EXPECT_FALSE(lastRecord().contains("agora_sdk_version"));
    EXPECT_TRUE(helper->arrayCPU().isEmpty());
    // The window of user 7 was emptied although nobody could receive the report; the key stays, as
    // after a delivered one.
    EXPECT_EQ(helper->systemQuality(), json(R"({"7": []})").toObject());
}

TEST_F(QosHelperTest, TestDataReplacesMeasuredValuesOnceFetched) {
    media.loginTeacher();
    auto helper = makeHelper();
    // The figures are partly texts and partly numbers, because the file may hold either and the
    // judgements have to read both.
    media.writeTestData({{"networkQuality", QVariantMap{{"txQuality", "5"}, {"rxQuality", "5"}}},
                         {"localVideoStats", QVariantMap{{"sentBr", 199}, {"sentFr", 18}}},
                         {"arrayCPU", QVariantList{"85", "85"}},
                         {"arrayMem", QVariantList{"75"}}});
    // Until the engine loads, the file is not looked at.
    helper->saveLocalVideoStats(300, 5);
    // The measured 5 frames were judged low; with the file's 18 the state would have been false.
    EXPECT_TRUE(media.classroom.captureVideoState());

    // From this call on the file's figures take the place of the measured ones passed below.
    helper->fetchBackdoorIfNeed();
    EXPECT_TRUE(helper->backdoorEnable());
    // The measured quality of 1 would be good, so the false upstream flag at the end can only come
    // from the file.
    helper->saveNetworkForUser(0, 1, 1);
    sampleLocal(*helper, 300, 5);
    EXPECT_FALSE(media.classroom.captureVideoState()); // the file's 18 frames
    EXPECT_EQ(helper->lVideoStatusArr(), json(R"([{"sentBr": 199, "sentFr": 18}])").toArray());
    helper->heartBeat();
    // The texts are passed on as written and not turned into numbers. The processor and memory
    // lists appear although no figure was ever reported.
    EXPECT_EQ(owner.lastPayload(),
              json(R"({"network": {"4242": [{"txQuality": "5", "rxQuality": "5", "uid": 4242}]},
                       "cpu": ["85", "85"], "mem": ["75"]})")
                  .toObject())
        << text(owner.lastPayload());
    // Texts read as numbers: both qualities bad, the frame rate good.
    const QJsonObject summary = media.summary();
    // The only value is "5", so the bad share is 1 of 1. For the frames 18 is above the limit of
    // 13, although 5 were measured.
    EXPECT_EQ(summary["upstreamNetState"], false);
    EXPECT_EQ(summary["fpsState"], true);

    // A file without local statistics leaves the measured ones.
    media.writeTestData({{"arrayCPU", QVariantList{"85"}}});
    helper->saveLocalVideoStats(300, 5);
    // The new file works without another fetch. With no local statistics in it, the measured 5
    // frames are judged again and the state returns to low.
    EXPECT_TRUE(media.classroom.captureVideoState());
}

TEST_F(QosHelperTest, MakingAHelperWritesTheTestDataTemplateOnlyWhenNeitherFileExists) {
    const QDir folder(media.testDataFolder.path());
    // The helper is discarded at once; only the effect of its construction matters here.
    makeHelper();
    EXPECT_TRUE(folder.exists(ZQWatchDog::TemplateFileName));
    // The template is taken away so that the second construction could write it again; only the
    // data file written next keeps it from doing so.
    QFile::remove(folder.filePath(ZQWatchDog::TemplateFileName));
    media.writeTestData({{"arrayCPU", QVariantList{"85"}}});
    makeHelper();
    EXPECT_FALSE(folder.exists(ZQWatchDog::TemplateFileName));
}

// Engines have been seen reporting -1 and NaN; such figures are kept as 0 and
// never make a flag, the teacher's capture state or the context's figures worse.
TEST_F(QosHelperTest, NegativeAndNaNFiguresAreClampedAndNeverJudged) {
    media.loginTeacher();
    auto helper = makeHelper();
    // One good sample, against which the bad ones can be shown to change nothing.
    sampleLocal(*helper, 300, 20);
    // One bad figure spoils the pair: 300 with NaN and -1 with 20 are left out although the other
    // half is good. Each pair is reported three times, so each would have been sampled once.
    for (const auto& [bitrate, frameRate] :
         {std::pair{300.0, NaN}, std::pair{-1.0, 20.0}, std::pair{NaN, -5.0}})
        sampleLocal(*helper, bitrate, frameRate);
    EXPECT_EQ(helper->lVideoStatusArr().size(), 1);
    EXPECT_FALSE(media.classroom.captureVideoState());

    // Network figures are kept with 0 in place of the bad ones, and infinity is treated like NaN.
    // Since 0 is under the limit of 4, such entries count as good.
    helper->saveNetworkForUser(7, -3, NaN);
    helper->saveNetworkForUser(7, std::numeric_limits<double>::infinity(), 1);
    EXPECT_EQ(helper->networkArray(), json(R"([{"txQuality": 0, "rxQuality": 0, "uid": 7},
                                               {"txQuality": 0, "rxQuality": 1, "uid": 7}])")
                                          .toArray());

    helper->saveRemoteVideoStats(400, 15, 0, 320, 240, 1);
    // Unlike local statistics, a bad remote report is still sampled: -400, NaN and -240 become 0
    // in the second entry.
    helper->saveRemoteVideoStats(-400, NaN, -1, 320, -240, 1);
    EXPECT_EQ(helper->rVideoStatusArr()[1].toObject()["br"], 0);
    EXPECT_EQ(helper->rVideoStatusArr()[1].toObject()["fr"], 0);
    EXPECT_EQ(helper->rVideoStatusArr()[1].toObject()["h"], 0);
    helper->saveAudioQuality(1, NaN, -1, -1);
    // The expected object borrows the time from the sample itself, as the clock reading cannot be
    // known beforehand; the other fields are compared exactly.
    EXPECT_EQ(helper->rAudioStatusArr()[0].toObject(), [&] {
        QJsonObject audio = json(R"({"uid": 1, "quality": 0, "delay": 0, "lost": 0})").toObject();
        audio.insert("event_time", helper->rAudioStatusArr()[0].toObject()["event_time"]);
        return audio;
    }());

    // The third figure, a NaN, is the sampled one and is kept as 0. A bad figure still counts as a
    // figure, so the latest usage is 0 and not missing, as it is after std::nullopt.
    for (const double figure : {NaN, -2.0, NaN})
        helper->reportRtcStats(figure);
    EXPECT_EQ(helper->totalCpuUsage(), 0);
    EXPECT_EQ(helper->arrayCPU(), json("[0]").toArray());

    helper->heartBeat();
    const QJsonObject summary = media.summary();
    // Only the sample of 300 and 20 is left to judge, so no value is bad.
    EXPECT_EQ(summary["fpsState"], true);
    EXPECT_EQ(summary["bitRateState"], true);
    EXPECT_EQ(summary["upstreamNetState"], true);
    EXPECT_EQ(summary["downstreamNetState"], true);
    // The means are taken over the good reports alone; counting the replaced zeros would pull them
    // below 20 and 15.
    EXPECT_EQ(summary["upstreamFPS"], 20);
    EXPECT_EQ(summary["downStreamFPS"], 15);
    EXPECT_EQ(lastRecord()["local_videoFrameState"], 1);
}

TEST(QosHelperShare, PercentInReadsNumbersAndNumericTexts) {
    // An empty list gives 0 and not the NaN of a division by zero, so it can never pass a limit.
    EXPECT_EQ(ZQLiveKitQosHelper::percentIn({}, 4), 0);
    // The limit itself counts: 4 and 5 are two of four values.
    EXPECT_DOUBLE_EQ(ZQLiveKitQosHelper::percentIn({1, 2, 4, 5}, 4), 0.5);
    // Texts are trimmed and read as numbers: 5 and 4 reach the limit and 3 does not, which makes
    // two of three.
    EXPECT_DOUBLE_EQ(ZQLiveKitQosHelper::percentIn({"5", " 3 ", 4.0}, 4), 2.0 / 3.0);
    // A text that is no number and a boolean are left out of the total as well, so the 6 is one of
    // one. Counting them as values below the limit would give a third.
    EXPECT_DOUBLE_EQ(ZQLiveKitQosHelper::percentIn({"high", QJsonValue(true), 6}, 4), 1.0);
}

} // namespace
