// The bandwidth task against the local speed-test files: the figure of ten
// sampling ticks, the fallback to the second file, the "0.0Mbps" of no file,
// the teacher-recruitment variant and a download that never comes.
#include "network/preclass/tasks/ZQPreClassTestBrandwidthTask.h"
#include "PreClassTestSupport.h"

#include <QRegularExpression>

namespace {

// Drives the bandwidth task against local files with a short sampling tick, so that ten ticks take
// 200 ms. A test sets what the services answer, builds a task with make, runs it through TaskRun
// and then compares the speed text with the list of files asked for. That list shows which path
// was taken: the first file alone, the first and then the second, or the recruitment file. The
// speed is always worked out as if the bytes had taken ten seconds, so a file of known size gives
// an exact figure whatever the real tick.
constexpr int kTickMs = 20;
// 1.25 MiB over ten seconds is exactly 1 Mbps in the test's units.
constexpr qsizetype kOneMbpsFile = 1310720;

class BandwidthTask : public PreClassFixture {
protected:
    // The default time-outs lie far above the 10 x 20 ms of sampling, so a normal run ends by its
    // ticks. Tests of silent downloads pass a shorter value for the time-out that should end the
    // run.
    std::unique_ptr<ZQPreClassTestBrandwidthTask> make(int timeoutMs = 10000, int requestTimeoutMs = 5000) {
        return std::make_unique<ZQPreClassTestBrandwidthTask>(
            ZQPreClassTestBrandwidthTask::Files::configured(), timeoutMs, requestTimeoutMs, kTickMs);
    }
    QStringList filesAsked() const {
        // Paths stay in the order of the requests, so comparing the list also checks that the
        // first file was tried before the second.
        QStringList paths;
        for (const PlatformRequest& request : platform.requests())
            paths << request.path();
        return paths;
    }
    PlatformResponse notFound() const { return PlatformResponse::json(R"({"code":404})", 404); }
};

TEST(BandwidthSpeed, TenSecondsOfBytesIn2To20BitsPerSecond) {
    EXPECT_EQ(ZQPreClassTestBrandwidthTask::speedText(kOneMbpsFile), "1.00Mbps");
    // 15728640 bytes x 8 bits / 10 s = 12582912 bits per second, and divided by 1048576 that is
    // 12.00.
    EXPECT_EQ(ZQPreClassTestBrandwidthTask::speedText(15'728'640), "12.00Mbps");
    EXPECT_EQ(ZQPreClassTestBrandwidthTask::speedText(1), "0.00Mbps");
    // One decimal here against two for a measured speed, so a failure reads differently from a
    // tiny download's "0.00Mbps".
    EXPECT_EQ(ZQPreClassTestBrandwidthTask::failedSpeed(), (QVariantMap{{"speed", "0.0Mbps"}}));
}

TEST_F(BandwidthTask, AFileDoneEarlyStillGivesItsSpeedAtTheTenthTick) {
    auto task = make();
    TaskRun run;
    run.start(*task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(task->resultInfoDict(), (QVariantMap{{"speed", "1.00Mbps"}}));
    // The result waits for the tenth tick, at least 200 ms, even though the small file arrived
    // before that.
    EXPECT_GE(run.afterMs, 10 * kTickMs);
    EXPECT_EQ(filesAsked(), QStringList{PreClassServices::FirstFilePath});
}

TEST_F(BandwidthTask, ATrickledFileGivesWhatArrivedInTenTicks) {
    // The file is much larger than what ten ticks let through, so sampling ends while the download
    // is still going. The amount depends on the machine, hence checks only on the text's form, a
    // speed above 0 and a total below the file's size.
    services.firstFile = PreClassServices::file(16 * 1024 * 1024, 64 * 1024, 5);
    auto task = make();
    TaskRun run;
    run.start(*task);
    ASSERT_TRUE(run.waitForEnd());
    const QString speed = task->resultInfoDict().value("speed").toString();
    EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{2}Mbps$").match(speed).hasMatch()) << speed.toStdString();
    EXPECT_GT(speed.chopped(4).toDouble(), 0);
    EXPECT_LT(task->totalBytes(), 16 * 1024 * 1024);
}

TEST_F(BandwidthTask, FallsBackToTheSecondFileAndGivesNoSpeedWhenBothFail) {
    const struct {
        const char* name;
        bool secondFails;
        const char* speed;
    } cases[] = {{"second file answers", false, "1.00Mbps"}, {"both fail", true, "0.0Mbps"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform's record carries over between rows; without clearing it filesAsked would
        // also list the row before.
        platform.clearRequests();
        services.firstFile = notFound();
        services.secondFile = c.secondFails ? notFound() : PreClassServices::file(kOneMbpsFile);
        auto task = make();
        TaskRun run;
        run.start(*task);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(task->resultInfoDict(), (QVariantMap{{"speed", c.speed}}));
        EXPECT_EQ(filesAsked(),
                  (QStringList{PreClassServices::FirstFilePath, PreClassServices::SecondFilePath}));
        // The second file stays the current download even when it fails too, as there is no third
        // to turn to.
        EXPECT_EQ(task->currentDownload(), ZQPreClassTestBrandwidthTask::Download::SecondFile);
    }
}

TEST_F(BandwidthTask, AFirstFileThatFallsSilentCountsAsFailedAfterTheRequestTimeOut) {
    services.firstFile = PreClassServices::file(kOneMbpsFile);
    services.firstFile.stallAfter = 0;
    // The request's 150 ms run out long before the task's 10000, so the silence counts as a failed
    // first file and the second one is fetched. That is why hasTimedOut stays false.
    auto task = make(10000, 150);
    TaskRun run;
    run.start(*task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(task->resultInfoDict(), (QVariantMap{{"speed", "1.00Mbps"}}));
    EXPECT_EQ(filesAsked(), (QStringList{PreClassServices::FirstFilePath, PreClassServices::SecondFilePath}));
    EXPECT_FALSE(task->hasTimedOut());
}

TEST_F(BandwidthTask, TheRecruitmentVariantFetchesItsOwnFileOnly) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        platform.clearRequests();
        services.trFile = fails ? notFound() : PreClassServices::file(kOneMbpsFile);
        auto task = make();
        TaskRun run;
        // Uses begin with its own start method, because this variant is entered through
        // startTrTestWithCompletion. When its file fails there is no fallback: one path is asked
        // for in both rows.
        run.begin([&](ZQPreClassTestBaseTask::Completion done) { task->startTrTestWithCompletion(done); });
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(task->resultInfoDict(), (QVariantMap{{"speed", fails ? "0.0Mbps" : "1.00Mbps"}}));
        EXPECT_EQ(filesAsked(), QStringList{PreClassServices::TrFilePath});
    }
}

TEST_F(BandwidthTask, DownloadsThatNeverAnswerEndAtTheTimeOutWithNoSpeed) {
    services.firstFile = silentAnswer();
    // The reverse of the stalled first file: the task's 200 ms end before the request's 5000, so
    // the whole task ends and the second file is never tried.
    auto task = make(200, 5000);
    TaskRun run;
    run.start(*task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(task->hasTimedOut());
    EXPECT_EQ(task->resultInfoDict(), (QVariantMap{{"speed", "0.0Mbps"}}));
    // Finished: its download is cancelled and it does not start again.
    task->startTestWithCompletion([] { ADD_FAILURE() << "a finished task ran again"; });
    // A span in which the finished task may not run again.
    QTest::qWait(100);
    // One completion and one request show that neither a fallback nor the second start call did
    // anything.
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(filesAsked().size(), 1);
}

} // namespace
