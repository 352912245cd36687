/*
 * Tests a group downloader through a fixture that swaps its transfers for fakes and its clock for
 * one moved by hand. A test enqueues items, changes the state of the group or of one task, and
 * drains the queue so that pending work is carried out before the result is checked. Transfers end
 * when the test ends them on the fake session, which lets it look at the group between two steps.
 * The session, delegate and observer are shared by the fixture and the downloader's side, so the
 * checks read what the downloader caused there.
 */
#include "DownloadTestSupport.h"
#include "TestSupport.h"

#include "cache/download/ZQCDOperation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DownloadTest;

namespace {

// A downloader over fake transfers and a hand-moved clock.
struct DownloaderFixture {
    explicit DownloaderFixture(int width = 1) {
        // The lambda holds its own shared pointer to the session, so it does not depend on the
        // fixture's address or lifetime.
        downloader = ZQCDownloader::make(
            "group", width, delegate, [session = session] { return session; }, clock);
        // The observer is attached before an item can be enqueued, so its records start with the
        // empty group.
        downloader->addStateObserver(observer);
    }

    std::shared_ptr<TestItem> item(const QString& name, bool retry = false) {
        // One name becomes the task's identifier, the end of the URL and the file in the temporary
        // folder, so two items of the same name differ only as objects.
        return std::make_shared<TestItem>(
            folder.path(),
            TestItem::Options{name, QUrl("http://127.0.0.1:9/" + name), folder.filePath(name), true, retry});
    }
    std::shared_ptr<ZQCDownloadTask> enqueue(const QString& name, bool retry = false) {
        return downloader->taskEnqueue(item(name, retry));
    }
    // The leading :: reaches the free function, which this member of the same name would otherwise
    // hide.
    void drainQueue() { ::drainQueue(*downloader); }
    int runningTasks() const {
        int running = 0;
        // Each comparison adds 0 or 1 to the sum.
        for (const auto& task : downloader->tasks())
            running += task->state() == ZQCDTaskStateRunning;
        return running;
    }
    // Gives the newest transfer of that name, since a retried or restarted task has several, or
    // null when none was begun.
    std::shared_ptr<FakeTransfer> transferOf(const QString& name) {
        const auto transfers = session->of(name);
        return transfers.empty() ? nullptr : transfers.back();
    }
    // Ends the newest transfer at the location its own request asked for, then drains so that the
    // next waiting task can take the free place. A transfer of that name must exist already.
    void finish(const QString& name) {
        const auto transfer = transferOf(name);
        transfer->finish(transfer->request.location);
        drainQueue();
    }

    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<DownloaderObserver> observer = std::make_shared<DownloaderObserver>();
    // Declared last, so the fixture lets go of the downloader before its clock, session and folder
    // are destroyed.
    std::shared_ptr<ZQCDownloader> downloader;
};

TEST(Downloader, GroupOperationsOnlyActInTheirStates) {
    DownloaderFixture fixture;
    fixture.downloader->pasueAll();
    fixture.downloader->resumeAll();
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateIdle);
    fixture.downloader->startAll();
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateFinished);
    fixture.drainQueue();
    // An empty group goes straight from idle to finished: no running state is recorded, and the
    // pause and resume before the start left no trace.
    EXPECT_EQ(fixture.observer->states, (std::vector<int>{ZQCDownloaderStateFinished}));
}

TEST(Downloader, OneTaskPerIdentifierQueuedOnce) {
    // A width of 3 leaves room for a second transfer, so the single one below comes from the
    // shared identifier and not from a full queue.
    DownloaderFixture fixture(3);
    const auto first = fixture.enqueue("same");
    const auto second = fixture.enqueue("same");
    EXPECT_EQ(first, second);
    EXPECT_EQ(fixture.downloader->taskByIdentifier("same"), first);
    fixture.drainQueue();
    EXPECT_EQ(fixture.session->count(), 1);
    // The second number counts running tasks and the last one the total: one task, running.
    EXPECT_EQ(fixture.observer->counts, (DownloaderObserver::Counts{0, 1, 0, 0, 0, 0, 1}));
}

TEST(Downloader, AWidthOfOneRunsTasksInTurnAndAPausedTaskFreesItsPlace) {
    DownloaderFixture fixture(1);
    const auto a = fixture.enqueue("a");
    const auto b = fixture.enqueue("b");
    fixture.enqueue("c");
    fixture.downloader->startAll();
    fixture.drainQueue();
    EXPECT_EQ(fixture.session->count(), 1);
    // Two tasks wait, one runs, three in all.
    EXPECT_EQ(fixture.observer->counts, (DownloaderObserver::Counts{2, 1, 0, 0, 0, 0, 3}));

    fixture.downloader->pasue(a);
    fixture.drainQueue();
    ASSERT_EQ(fixture.session->count(), 2);
    EXPECT_TRUE(fixture.transferOf("b"));

    fixture.finish("b");
    EXPECT_TRUE(fixture.transferOf("c"));
    fixture.finish("c");
    // With b and c done nothing is transferring, but the paused a is still open and keeps the
    // group from finishing.
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateRunning);
    fixture.downloader->start(a);
    fixture.drainQueue();
    // The paused transfer goes on: no new one.
    EXPECT_EQ(fixture.session->of("a").size(), 1u);
    // The first resume began the transfer, the second took it up after the pause.
    EXPECT_EQ(fixture.transferOf("a")->resumes, 2);
    fixture.finish("a");
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateFinished);
    EXPECT_EQ(fixture.delegate->finished, 1);
    EXPECT_EQ(fixture.observer->counts, (DownloaderObserver::Counts{0, 0, 0, 0, 0, 3, 3}));
}

// Pausing the group must not let the queue start the next task in the place
// the paused one gave back.
TEST(Downloader, APausedGroupStartsNothingUntilItResumes) {
    DownloaderFixture fixture(1);
    for (const char* name : {"a", "b", "c"})
        fixture.enqueue(name);
    fixture.downloader->startAll();
    fixture.drainQueue();
    ASSERT_EQ(fixture.session->count(), 1);

    fixture.downloader->pasueAll();
    fixture.drainQueue();
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStatePaused);
    EXPECT_EQ(fixture.session->count(), 1);
    // The transfer is suspended and not cancelled, which is what allows it to go on later.
    EXPECT_EQ(fixture.transferOf("a")->suspends, 1);

    fixture.downloader->resumeAll();
    fixture.drainQueue();
    // Then one task at a time, the paused one going on where it stood.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(fixture.runningTasks(), 1);
        for (const auto& task : fixture.downloader->tasks()) {
            if (task->state() == ZQCDTaskStateRunning) {
                fixture.finish(task->identifier());
                // Finishing a task drains the queue and may start another one. Without the break,
                // the same round could go on to finish that one too.
                break;
            }
        }
    }
    EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateFinished);
    // Three transfers for three tasks: the paused one was not begun anew.
    EXPECT_EQ(fixture.session->count(), 3);
    EXPECT_EQ(fixture.transferOf("a")->resumes, 2);
}

TEST(Downloader, CancellingTheGroup) {
    // Transferring tasks: cancelled, then finished once the last has reported.
    {
        DownloaderFixture fixture(2);
        fixture.enqueue("a");
        fixture.enqueue("b");
        fixture.downloader->startAll();
        fixture.drainQueue();
        ASSERT_EQ(fixture.session->count(), 2);
        fixture.downloader->cancelAll();
        EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateCanceled);
        fixture.transferOf("a")->finishCancelled();
        EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateCanceled);
        fixture.transferOf("b")->finishCancelled();
        EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateFinished);
        // The delegate hears of the end once for the group, not once per task.
        EXPECT_EQ(fixture.delegate->finished, 1);
        fixture.drainQueue();
        EXPECT_EQ(fixture.observer->counts, (DownloaderObserver::Counts{0, 0, 0, 0, 2, 0, 2}));
    }
    // Only tasks that never started: they fail during cancelAll itself.
    {
        DownloaderFixture fixture(2);
        fixture.downloader->taskReady(fixture.item("a"));
        fixture.downloader->taskReady(fixture.item("b"));
        fixture.downloader->cancelAll();
        EXPECT_EQ(fixture.delegate->finished, 1);
        // The finish was reported inside cancelAll, yet the group ends up canceled. No transfer is
        // left to report later, so nothing moves it on to finished as in the block above.
        EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateCanceled);
        fixture.drainQueue();
        EXPECT_EQ(fixture.session->count(), 0);
    }
}

TEST(Downloader, ATransferErrorOfARetryingItemQueuesItAgain) {
    DownloaderFixture fixture(1);
    const auto task = fixture.enqueue("a", true);
    fixture.drainQueue();
    fixture.transferOf("a")->fail(ZQCDError::network(2, "closed"));
    fixture.drainQueue();
    ASSERT_EQ(fixture.session->count(), 2);
    // The task object is the same one as before the error; only its transfer is new.
    EXPECT_EQ(task->state(), ZQCDTaskStateRunning);
    fixture.finish("a");
    EXPECT_EQ(task->state(), ZQCDTaskStateFinished);
}

TEST(Downloader, StartingAFinishedTaskDownloadsItAgain) {
    DownloaderFixture fixture(1);
    const auto task = fixture.enqueue("a");
    fixture.drainQueue();
    fixture.finish("a");
    fixture.downloader->start(task);
    fixture.drainQueue();
    EXPECT_EQ(fixture.session->count(), 2);
    // A running task is left alone.
    fixture.downloader->start(task);
    fixture.drainQueue();
    EXPECT_EQ(fixture.session->count(), 2);
}

// The running-time budget, on a clock the test moves: when the group is
// cancelled, counted from its first start.
TEST(Downloader, RunningTimeBudget) {
    // The time is in seconds since the case began. Steps must be listed in rising order, because
    // the clock is moved by the difference between neighbours.
    struct Step {
        double at;
        std::function<void(ZQCDownloader&)> action;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double cancelledFrom;
        double cancelledBy;
    };
    auto budget = [](int seconds) {
        // The number is captured by value, since the returned action runs long after this call has
        // ended.
        return [seconds](ZQCDownloader& d) { d.configureRunningDuration(seconds); };
    };
    auto start = [](ZQCDownloader& d) { d.startAll(); };
    auto pause = [](ZQCDownloader& d) { d.pasueAll(); };
    auto resume = [](ZQCDownloader& d) { d.resumeAll(); };
    // In the first case the budget is set at 0 but counts from the start: 2 + 30 = 32. In the
    // second it is 10 + 5 = 15. In the third, 15.4 + 19.6 = 35, and the upper bound of 35.4 also
    // admits a remainder rounded up to 20 s.
    const Case cases[] = {
        {"30 s set before the start", {{0, budget(30)}, {2, start}}, 32, 32},
        // A new budget counts from the moment it is set.
        {"changed while running", {{0, start}, {0, budget(30)}, {10, budget(5)}}, 15, 15},
        // Paused at 10.4 s for 5 s: 19.6 s were left, counted from the resume.
        {"paused and resumed", {{0, budget(30)}, {0, start}, {10.4, pause}, {15.4, resume}}, 35, 35.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloaderFixture fixture(1);
        fixture.enqueue("a");
        fixture.drainQueue();
        double elapsed = 0;
        for (const Step& step : c.steps) {
            fixture.clock.advance(step.at - elapsed);
            elapsed = step.at;
            step.action(*fixture.downloader);
            fixture.drainQueue();
        }
        // The limit of 100 s ends the loop if the budget never cancels the group, and the state
        // check below then fails.
        while (fixture.downloader->currentState() == ZQCDownloaderStateRunning && elapsed < 100) {
            fixture.clock.advance(0.1);
            elapsed += 0.1;
        }
        EXPECT_EQ(fixture.downloader->currentState(), ZQCDownloaderStateCanceled);
        EXPECT_GE(elapsed, c.cancelledFrom - 1e-6);
        // The loop can notice the cancellation up to one step of 0.1 s late, and the 1e-6 absorbs
        // the rounding error of adding 0.1 many times.
        EXPECT_LE(elapsed, c.cancelledBy + 0.1 + 1e-6);
    }
}

} // namespace
