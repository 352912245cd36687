/*
 * Tests how a download manager hands out downloaders, ranks them by priority and lets one of them
 * suspend others for a while. The fixture builds the manager over a shared fake session, so a
 * transfer ends only when a test ends it by hand. Downloaders start their tasks through a queue
 * and observers hear through posted deliveries, so tests drain the queue or deliver the posts
 * before checking. The later tests follow one path: a launcher enters a mode, running downloaders
 * are suspended and noted in its memo, and reviewing that memo wakes them and restores the default
 * mode.
 */
#include "DownloadTestSupport.h"
#include "TestSupport.h"

#include "cache/download/ZQCDFileManager.h"
#include "cache/download/ZQCDOperation.h"
#include "cache/download/ZQCDownloadManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DownloadTest;

namespace {

// A manager whose downloaders share fake transfers.
struct ManagerFixture {
    ManagerFixture() {
        // The lambda keeps its own copy of the shared pointer, so each call returns the same
        // session and a test can look up any transfer there by name.
        manager = ZQCDownloadManager::make(
            folder.path(), [session = session] { return session; }, clock);
        // Waits for the manager's startup check, so it cannot overlap with the files and tasks a
        // test sets up next.
        manager->validityCheck().waitForFinished();
    }

    // A running downloader with one transferring task per name.
    std::shared_ptr<ZQCDownloader> running(const QString& identifier, const QStringList& names,
                                           int priority = 0, bool modestly = false) {
        // A concurrent downloader lets all the named tasks transfer side by side; a serial one
        // would hold back everything after the first.
        auto downloader = manager->concurrentDownloaderBy(identifier);
        // Zero leaves the priority untouched. An empty result from configurePriority means the
        // level was granted.
        if (priority) {
            EXPECT_FALSE(downloader->configurePriority(priority));
        }
        downloader->setModestly(modestly);
        for (const QString& name : names) {
            // The name serves as identifier, URL path and file name at once, which is why the
            // session can later find the transfer by it.
            downloader->taskReady(std::make_shared<TestItem>(
                folder.path(),
                TestItem::Options{name, QUrl("http://127.0.0.1:9/" + name), folder.filePath(name)}));
        }
        // Starting only queues the work. Draining lets the transfers come into being, so a caller
        // may finish or fail them as soon as this returns.
        downloader->startAll();
        drainQueue(*downloader);
        return downloader;
    }
    void finish(const QString& name) {
        // Takes the newest transfer of that name, so the task must have been started before; with
        // no transfer there is no last element to take. It ends successfully at the location the
        // task had asked for.
        const auto transfer = session->of(name).back();
        transfer->finish(transfer->request.location);
    }

    // Members are destroyed in reverse order, so the fixture lets go of its manager first, while
    // the session, the clock and the directory still exist.
    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<ZQCDownloadManager> manager;
};

TEST(DownloadManager, HandsOutOneDownloaderPerIdentifier) {
    ManagerFixture fixture;
    const auto serial = fixture.manager->serialDownloaderBy("s");
    EXPECT_EQ(fixture.manager->serialDownloaderBy("s"), serial);
    EXPECT_EQ(serial->maxConcurrentNumber(), 1);
    // Asking for a known identifier with another width returns the same downloader and changes it
    // in place, here from 1 to 4.
    EXPECT_EQ(fixture.manager->downloaderBy("s", 4), serial);
    EXPECT_EQ(serial->maxConcurrentNumber(), 4);
    EXPECT_EQ(fixture.manager->concurrentDownloaderBy("c")->maxConcurrentNumber(), -1);
    const auto background = fixture.manager->backgroundDownloaderBy("b", 2, 30);
    EXPECT_TRUE(background->backgroundEnable());
    EXPECT_EQ(background->timeInterval(), 30);
    // Without a width this is a pure lookup: an unknown identifier yields null and creates
    // nothing.
    EXPECT_EQ(fixture.manager->downloaderBy("unknown"), nullptr);
    EXPECT_EQ(fixture.manager->defaultSerialDownloader()->identifier(), "ZQCD_DEFAULT_DOWNLOADER_SERIAL");
    EXPECT_TRUE(fixture.manager->defaultSerialDownloader()->destroyAfterFinished());

    // The registry is emptied although the test itself still holds two of the downloaders.
    fixture.manager->cancelAllDownloader();
    EXPECT_TRUE(fixture.manager->downloaders().empty());
}

TEST(DownloadManager, ADownloaderThatAsksToGoIsDroppedWhenItFinishes) {
    ManagerFixture fixture;
    const auto downloader = fixture.manager->defaultConcurrentDownloader();
    // Enqueuing also starts the task, unlike taskReady, which waits for startAll.
    downloader->taskEnqueue(
        std::make_shared<TestItem>(fixture.folder.path(), TestItem::Options{"a", QUrl("http://127.0.0.1:9/a"),
                                                                            fixture.folder.filePath("a")}));
    drainQueue(*downloader);
    fixture.finish("a");
    // The test still holds the downloader, so a null lookup shows that the manager gave up its own
    // entry.
    EXPECT_EQ(fixture.manager->downloaderBy("ZQCD_DEFAULT_DOWNLOADER_CONCURRENT"), nullptr);
}

TEST(DownloadManager, GrantsTheHighestPriorityToOneRegisteredDownloader) {
    ManagerFixture fixture;
    const auto first = fixture.manager->serialDownloaderBy("first");
    const auto second = fixture.manager->serialDownloaderBy("second");
    // Built directly instead of through the manager, so it knows the manager but is not registered
    // with it.
    const auto stray = ZQCDownloader::make("stray", 1, fixture.manager, {}, fixture.clock);
    // Level 3 is the exclusive one. It is taken here, before the table runs, so the rows below
    // meet an occupied top level.
    EXPECT_FALSE(first->configurePriority(3));

    struct Case {
        std::shared_ptr<ZQCDownloader> downloader;
        int priority;
        std::optional<int> code;
        const char* message;
    };
    // The rows share their downloaders and run in order. The stray gets -1 rather than -2 although
    // the level is also taken, so being unregistered is reported first. Level 2 is open to both,
    // and the holder may ask for level 3 again.
    const Case cases[] = {
        {second, 3, -2, "已存在最高级别下载器; 授权等级失败"},
        {stray, 3, -1, "无法为游离下载器设置等级; 授权等级失败"},
        {second, 2, std::nullopt, ""},
        {stray, 2, std::nullopt, ""},
        {first, 3, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Remembered because a refusal must leave the old priority in place.
        const int before = c.downloader->priority();
        const std::optional<ZQCDError> error = c.downloader->configurePriority(c.priority);
        if (c.code) {
            ASSERT_TRUE(error) << c.downloader->identifier().toStdString();
            EXPECT_EQ(error->domain, "ZQCDErrorDomain");
            EXPECT_EQ(error->code, *c.code);
            EXPECT_EQ(error->message, c.message);
            EXPECT_EQ(c.downloader->priority(), before);
        } else {
            EXPECT_FALSE(error) << c.downloader->identifier().toStdString();
            EXPECT_EQ(c.downloader->priority(), c.priority);
        }
    }
}

TEST(DownloadManager, ModesAndTheirRefusals) {
    // Nothing to suspend: entered all the same, with the informative error.
    {
        ManagerFixture fixture;
        const auto requester = fixture.manager->serialDownloaderBy("alone");
        std::optional<ZQCDError> error;
        // The return value tells whether the mode was entered; an error may be set even on
        // success, so callers must not take it for a failure.
        EXPECT_TRUE(fixture.manager->running(requester, ZQCDownloadManager::ExclusiveMode, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -7);
        EXPECT_EQ(error->message, "当前下载器已经处于独占模式");
        EXPECT_EQ(fixture.manager->mode(), ZQCDownloadManager::ExclusiveMode);
        // Nobody was suspended, so there is no launcher that would have to wake anyone.
        EXPECT_TRUE(fixture.manager->modeLaunchers().empty());
        // Cleared so that the next check sees the error of the second call and not a leftover.
        error.reset();
        EXPECT_TRUE(fixture.manager->running(requester, ZQCDownloadManager::GreedyMode, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -6);
        EXPECT_EQ(fixture.manager->mode(), ZQCDownloadManager::GreedyMode);
    }
    // A running requester that does not give way ranks equal to itself.
    {
        ManagerFixture fixture;
        const auto requester = fixture.running("proud", {"a"});
        std::optional<ZQCDError> error;
        EXPECT_FALSE(fixture.manager->running(requester, ZQCDownloadManager::ExclusiveMode, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -4);
        EXPECT_EQ(error->message, "下载器优先级不满足");
        // A refusal changes nothing: the mode stays at default and the requester keeps running.
        EXPECT_EQ(fixture.manager->mode(), ZQCDownloadManager::DefaultMode);
        EXPECT_EQ(requester->currentState(), ZQCDownloaderStateRunning);
    }
    // Equal priorities: only a modest downloader is suspended; a suspended
    // one cannot ask for a mode.
    {
        ManagerFixture fixture;
        // The requester below has priority 1. The runner at 0 is outranked and suspended whether
        // modest or not; of the two at 1, only the modest one yields. The stubborn one keeps
        // running without making greedy mode fail, whereas an equal runner made exclusive mode
        // fail above.
        const auto modest = fixture.running("modest", {"a"}, 1, true);
        const auto stubborn = fixture.running("stubborn", {"b"}, 1, false);
        const auto lower = fixture.running("lower", {"c"}, 0, false);
        const auto requester = fixture.manager->serialDownloaderBy("requester");
        EXPECT_FALSE(requester->configurePriority(1));
        std::optional<ZQCDError> error;
        EXPECT_TRUE(fixture.manager->running(requester, ZQCDownloadManager::GreedyMode, &error));
        EXPECT_FALSE(error);
        EXPECT_EQ(modest->currentState(), ZQCDownloaderStateSuspended);
        EXPECT_EQ(stubborn->currentState(), ZQCDownloaderStateRunning);
        EXPECT_EQ(lower->currentState(), ZQCDownloaderStateSuspended);
        // The memo holds the two suspended downloaders, modest and lower.
        EXPECT_EQ(requester->memo().size(), 2u);

        EXPECT_FALSE(fixture.manager->running(lower, ZQCDownloadManager::GreedyMode, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -5);
        EXPECT_EQ(error->message, "当前下载器已经被挂起, 需要等待其他下载器唤起");
    }
}

// Suspension pauses what runs and holds the rest; the wake-up after the
// launcher finishes goes on with exactly that, and downloads nothing twice.
TEST(DownloadManager, TheLauncherWakesWhatItSuspendedWhenItFinishes) {
    ManagerFixture fixture;
    // The three tasks are brought to three different ends: one finished, one failed and one still
    // transferring when the suspension comes.
    const auto suspended = fixture.running("background", {"done", "paused", "failed"});
    fixture.finish("done");
    fixture.session->of("failed").back()->fail(ZQCDError::network(2, "closed"));
    drainQueue(*suspended);
    const auto observer = std::make_shared<DownloaderObserver>();
    suspended->addStateObserver(observer);

    // Priority 2 outranks the 0 of the background downloader. It starts without tasks; its single
    // one is added below and stays idle until startAll.
    const auto launcher = fixture.running("urgent", {}, 2);
    // Makes the launcher's finish trigger the wake-up; without it reviewMemo has to be called by
    // hand, as in the next test.
    launcher->setReviewMemoAutomatically(true);
    launcher->taskReady(std::make_shared<TestItem>(
        fixture.folder.path(),
        TestItem::Options{"urgent-file", QUrl("http://127.0.0.1:9/u"), fixture.folder.filePath("u")}));
    std::optional<ZQCDError> error;
    ASSERT_TRUE(fixture.manager->running(launcher, ZQCDownloadManager::ExclusiveMode, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(suspended->currentState(), ZQCDownloaderStateSuspended);
    EXPECT_EQ(fixture.manager->modeLaunchers(), (std::vector<std::shared_ptr<ZQCDownloader>>{launcher}));
    // The observer learns of the suspension, and of who caused it, only once posted deliveries
    // run.
    deliverPosted();
    EXPECT_EQ(observer->suspendedBy, (std::vector<std::shared_ptr<ZQCDownloader>>{launcher}));
    EXPECT_EQ(suspended->taskByIdentifier("paused")->state(), ZQCDTaskStateSuspended);

    launcher->startAll();
    drainQueue(*launcher);
    fixture.finish("urgent-file");
    // Waking puts the paused task back on its own downloader's queue, so that queue is drained
    // before the states are checked.
    drainQueue(*suspended);
    EXPECT_EQ(fixture.manager->mode(), ZQCDownloadManager::DefaultMode);
    EXPECT_TRUE(fixture.manager->modeLaunchers().empty());
    EXPECT_EQ(suspended->currentState(), ZQCDownloaderStateRunning);
    EXPECT_EQ(suspended->taskByIdentifier("paused")->state(), ZQCDTaskStateRunning);
    // One resume from the first start and one from the wake-up, both on the same transfer.
    EXPECT_EQ(fixture.session->of("paused").back()->resumes, 2);
    EXPECT_EQ(fixture.session->of("done").size(), 1u);
    EXPECT_EQ(fixture.session->of("failed").size(), 1u);
    EXPECT_EQ(suspended->taskByIdentifier("failed")->state(), ZQCDTaskStateFailed);

    fixture.finish("paused");
    // The downloader counts as finished although one of its tasks failed.
    EXPECT_EQ(suspended->currentState(), ZQCDownloaderStateFinished);
}

TEST(DownloadManager, AWokenDownloaderWithNothingLeftIsFinished) {
    ManagerFixture fixture;
    const auto suspended = fixture.running("idle", {"a"});
    const auto launcher = fixture.manager->serialDownloaderBy("urgent");
    EXPECT_FALSE(launcher->configurePriority(1));
    ASSERT_TRUE(fixture.manager->running(launcher, ZQCDownloadManager::GreedyMode, nullptr));
    // The paused task is removed while the downloader is suspended.
    suspended->remove(suspended->taskByIdentifier("a"));
    // The launcher never ran a task, so no finish would wake the other. The woken downloader has
    // no task whose end could finish it later, so it must become finished right here.
    launcher->reviewMemo();
    EXPECT_EQ(suspended->currentState(), ZQCDownloaderStateFinished);
    EXPECT_EQ(fixture.manager->mode(), ZQCDownloadManager::DefaultMode);
}

} // namespace
