/*
 * Tests a single download task through its whole life, and the operation that holds its place in a
 * queue. Starting a task asks the fake session for a transfer; the end of that transfer comes back
 * to the task, which settles its state and passes a result to its item, its delegate and its
 * observers. Results at the item and delegate can be checked at once, while observers hear only
 * after posted deliveries run. Cancelling a started task merely asks its transfer to stop, so the
 * task stays cancelled until the transfer reports its end.
 */
#include "DownloadTestSupport.h"
#include "TestSupport.h"

#include "cache/download/ZQCDFileManager.h"
#include "cache/download/ZQCDOperation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DownloadTest;

namespace {

// One task over a fake transfer, its item, and observers of every kind.
struct TaskFixture {
    // The options are identifier, URL, location, resumable and retry, in that order. By default
    // the item can resume and does not retry.
    explicit TaskFixture(TestItem::Options options = {QStringLiteral("item"),
                                                      QUrl("http://127.0.0.1:9/a.bin"), QString(), true,
                                                      false}) {
        // The default argument cannot name a file in the temporary directory, which exists only
        // once the fixture is being built, so an empty location is filled in here.
        if (options.location.isEmpty())
            options.location = folder.filePath("a.bin");
        item = std::make_shared<TestItem>(folder.path(), options);
        task = ZQCDownloadTask::make(item, session, delegate);
        // One object records both states and progress, which lets a test look in a single place.
        task->addTaskObserver(observer);
        task->addProgressObserver(observer);
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<ResultObserver> delegate = std::make_shared<ResultObserver>();
    std::shared_ptr<TaskObserver> observer = std::make_shared<TaskObserver>();
    std::shared_ptr<TestItem> item;
    std::shared_ptr<ZQCDownloadTask> task;
};

TEST(DownloadTask, CancelledBeforeItStartedFailsAtOnceWithTheQueueError) {
    TaskFixture fixture;
    // There is no transfer whose end could settle the task later, so cancel itself must carry it
    // through to failed and deliver the result.
    fixture.task->cancel();

    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateFailed);
    ASSERT_EQ(fixture.item->results().size(), 1u);
    const ItemResult result = fixture.item->results().front();
    EXPECT_TRUE(result.location.isEmpty());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "ZQCDTaskError");
    EXPECT_EQ(result.error->code, -1001);
    EXPECT_EQ(result.error->message, "任务未启动, 任务在队列中取消");
    EXPECT_EQ(fixture.session->count(), 0);
    ASSERT_EQ(fixture.delegate->results.size(), 1u);
    // The delegate receives the same error as the item.
    EXPECT_EQ(fixture.delegate->results.front(), result.error);

    deliverPosted();
    // Both steps are announced in order, even though the task was already failed when cancel
    // returned.
    EXPECT_EQ(fixture.observer->states, (std::vector<int>{ZQCDTaskStateCanceled, ZQCDTaskStateFailed}));
    ASSERT_EQ(fixture.observer->results.size(), 1u);
    EXPECT_TRUE(fixture.observer->results.front().location.isEmpty());
}

TEST(DownloadTask, ProgressIsTheDoneFractionOfAKnownTotal) {
    struct Case {
        qint64 completed;
        qint64 total;
        double progress;
    };
    // Starting from a known 0.5: reports that say nothing of the fraction leave it.
    const Case cases[] = {
        {50, 200, 0.25}, {200, 200, 1.0}, {50, -1, 0.5}, // unknown total
        {300, 200, 0.5},                                 // more than the total
        {0, 0, 0.5},                                     // an empty body
    };
    for (const Case& c : cases) {
        TaskFixture fixture;
        // A fresh task per row, set to a value that none of the real fractions equals, so an
        // untouched progress can be told from a written one.
        fixture.task->setProgress(0.5);
        // 50 of 200 gives 0.25. 300 of 200 would give 1.5, and 0 of 0 has no quotient, so both
        // leave 0.5 standing, as does a total of -1.
        fixture.task->progressWith(c.completed, c.total);
        EXPECT_DOUBLE_EQ(fixture.task->progress(), c.progress) << c.completed << "/" << c.total;
        deliverPosted();
        // The observer hears the counts as they came, whatever they say.
        EXPECT_EQ(fixture.observer->progress,
                  (std::vector<std::pair<qint64, qint64>>{{c.completed, c.total}}));
    }
}

TEST(DownloadTask, TheSameStateAgainTellsNobody) {
    TaskFixture fixture;
    fixture.task->changeState(ZQCDTaskStateRunning);
    fixture.task->changeState(ZQCDTaskStateRunning);
    fixture.task->changeState(ZQCDTaskStateWaiting);
    deliverPosted();
    // Three calls give two reports: the repeated running state is swallowed, while the step back
    // to waiting counts as a change.
    EXPECT_EQ(fixture.delegate->states, (std::vector<int>{ZQCDTaskStateRunning, ZQCDTaskStateWaiting}));
    EXPECT_EQ(fixture.observer->states, (std::vector<int>{ZQCDTaskStateRunning, ZQCDTaskStateWaiting}));
}

TEST(DownloadTask, StartMakesOneTransferFromTheResumeDataAndPauseKeepsIt) {
    TaskFixture fixture;
    // Stored under the item's identifier before the start, because the task reads resume data when
    // it builds its transfer request.
    fixture.item->fileManager().saveResumeableFileByKey("item", "kept from before");
    fixture.task->start();
    ASSERT_EQ(fixture.session->count(), 1);
    const auto transfer = fixture.session->last();
    EXPECT_EQ(transfer->request.resumeData, "kept from before");
    EXPECT_EQ(transfer->request.key, "item");
    EXPECT_TRUE(transfer->request.resumable);
    EXPECT_EQ(transfer->request.location, fixture.item->locationURL());
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateRunning);

    fixture.task->pause();
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateSuspended);
    // Pausing suspends the transfer instead of cancelling it, which is what allows it to go on
    // later.
    EXPECT_EQ(transfer->suspends, 1);
    // A suspended task is first made ready again and then started; the tests keep this order
    // wherever a task is restarted.
    fixture.task->readyForStarting();
    fixture.task->start();
    // The same transfer goes on.
    EXPECT_EQ(fixture.session->count(), 1);
    // One resume per start. A replacement transfer would have shown up as a count of 2 in the
    // session.
    EXPECT_EQ(transfer->resumes, 2);
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateRunning);
}

TEST(DownloadTask, AnEndThatComesWhilePausedOnlyDropsTheTransfer) {
    TaskFixture fixture;
    fixture.task->start();
    fixture.task->pause();
    // The transfer breaks off while its task is paused. The pause wins: the task stays suspended,
    // and neither item nor delegate gets a result, so the error does not turn into a failure.
    fixture.session->last()->fail(ZQCDError::network(2, "closed"));

    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateSuspended);
    EXPECT_TRUE(fixture.item->results().empty());
    EXPECT_TRUE(fixture.delegate->results.empty());
    EXPECT_EQ(fixture.item->loaded, 0);

    fixture.task->readyForStarting();
    fixture.task->start();
    // The first transfer has ended and cannot be resumed, so this start has to make a second one.
    EXPECT_EQ(fixture.session->count(), 2);
}

TEST(DownloadTask, TheEndOfATransferByStateAndItem) {
    const ZQCDError closed = ZQCDError::network(2, "closed");
    struct Case {
        const char* name;
        bool resumable;
        bool retry;
        bool cancel;
        std::optional<ZQCDError> error;
        int state;    // after the transfer's end
        bool retried; // the downloader is asked to queue it again
        bool saved;   // the item received resume data
        int loaded;   // itemLoaded calls
    };
    // A retrying item that meets an error asks its delegate to queue it again, gets no result and
    // keeps the running state. Resume data is saved only when a resumable item is cancelled, and a
    // cancelled item is never told that it loaded.
    const Case cases[] = {
        {"success", true, false, false, std::nullopt, ZQCDTaskStateFinished, false, false, 1},
        {"error", true, false, false, closed, ZQCDTaskStateFailed, false, false, 1},
        {"error of a retrying item", true, true, false, closed, ZQCDTaskStateRunning, true, false, 1},
        {"cancelled resumable", true, false, true, closed, ZQCDTaskStateFailed, false, true, 0},
        {"cancelled, not resumable", false, false, true, closed, ZQCDTaskStateFailed, false, false, 0},
        // A cancelled group must stay cancelled: its retrying items are not queued again.
        {"cancelled retrying item", true, true, true, closed, ZQCDTaskStateFailed, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFixture fixture({"item", QUrl("http://127.0.0.1:9/a.bin"), QString(), c.resumable, c.retry});
        fixture.task->start();
        const auto transfer = fixture.session->last();
        // Cancelling must come before the transfer's end, because the same error leads to a retry
        // or a plain failure otherwise.
        if (c.cancel)
            fixture.task->cancel();
        EXPECT_EQ(transfer->cancels, c.cancel ? 1 : 0);
        if (c.error)
            transfer->fail(*c.error);
        else
            transfer->finish(fixture.item->locationURL());

        EXPECT_EQ(fixture.task->state(), c.state);
        EXPECT_EQ(fixture.delegate->retries.size(), c.retried ? 1u : 0u);
        // A retry request and a final result exclude each other: each row has one of them, so
        // nobody is told of a failure that is about to be tried again.
        EXPECT_EQ(fixture.delegate->results.size(), c.retried ? 0u : 1u);
        EXPECT_EQ(fixture.item->results().size(), c.retried ? 0u : 1u);
        EXPECT_EQ(fixture.item->loaded, c.loaded);
        // The bytes come from the transfer itself, which supplies them on cancellation; in the
        // other rows the list must stay empty.
        EXPECT_EQ(fixture.item->saved(), c.saved ? std::vector<QByteArray>{transfer->resumeDataOnCancel}
                                                 : std::vector<QByteArray>{});
        // Observers follow the same rule as item and delegate: no result while a retry is pending.
        deliverPosted();
        EXPECT_EQ(fixture.observer->results.size(), c.retried ? 0u : 1u);
    }
}

TEST(DownloadTask, ALateReportOfADroppedTransferIsIgnored) {
    TaskFixture fixture;
    fixture.task->start();
    // Kept because the session's last transfer will be a different one after the restart.
    const auto first = fixture.session->last();
    fixture.task->cancel();
    // Started again before the cancellation was reported: a new transfer.
    fixture.task->readyForStarting();
    fixture.task->start();
    ASSERT_EQ(fixture.session->count(), 2);
    // The task must tell its current transfer from an earlier one. If it took this report as its
    // own, the cancellation of the first would end a task that is busy with the second.
    first->finishCancelled();
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateRunning);
    EXPECT_TRUE(fixture.item->results().empty());

    // The end of the current transfer still counts.
    fixture.session->last()->finish(fixture.item->locationURL());
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateFinished);
}

// The operation gives its queue place back whenever its task stops
// transferring, including the cases the queue would otherwise never see.
TEST(DownloadOperation, EndsWhenItsTaskStopsTransferring) {
    TaskFixture fixture;
    // Only one place, so an operation that failed to end would block the ones queued after it.
    ZQCDOperationQueue queue("test queue", 1);

    // A task cancelled, its final report still due, when its operation runs.
    fixture.task->start();
    fixture.task->cancel();
    auto first = ZQCDOperation::make(fixture.task);
    queue.addOperation(first);
    // The queue runs the operation in its own time, so the test waits for the end instead of
    // expecting it at once.
    ASSERT_TRUE(TestSupport::waitFor([&] { return first->isFinished(); }));
    EXPECT_EQ(fixture.task->state(), ZQCDTaskStateCanceled);
    // Still the one transfer from the direct start above: the operation ended without starting the
    // cancelled task again.
    EXPECT_EQ(fixture.session->count(), 1);
    EXPECT_EQ(queue.runningCount(), 0);

    // A task sent back to wait for a retry while its operation runs.
    TaskFixture retrying({"retry", QUrl("http://127.0.0.1:9/b.bin"), QString(), true, true});
    // Puts the task into its waiting state, from which the operation may start it.
    retrying.task->readyForStarting();
    auto second = ZQCDOperation::make(retrying.task);
    queue.addOperation(second);
    ASSERT_TRUE(TestSupport::waitFor([&] { return retrying.session->count() == 1; }));
    EXPECT_TRUE(second->isExecuting());
    // Going back to wait ends the operation within the call, so no waiting is needed before the
    // next check. Its transfer never ends here, so the freed place cannot come from a finished
    // download.
    retrying.task->readyForRetrying();
    EXPECT_TRUE(second->isFinished());
    // The retry runs in a new operation, since the previous one is finished. It can only execute
    // because that one gave up the single place.
    auto third = ZQCDOperation::make(retrying.task);
    queue.addOperation(third);
    ASSERT_TRUE(TestSupport::waitFor([&] { return third->isExecuting(); }));
    EXPECT_EQ(queue.runningCount(), 1);

    // A task that goes away.
    retrying.task.reset();
    EXPECT_TRUE(TestSupport::waitFor([&] { return third->isFinished() && queue.runningCount() == 0; }));
}

} // namespace
