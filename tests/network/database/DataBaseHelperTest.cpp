/*
 * Runs a table helper against an SQLite file in a temporary folder and checks the order, threads
 * and error codes of its operations. A test opens a DatabaseFixture, takes a helper for a table
 * and passes completions built by into(), which copy what they receive into a result struct. After
 * an asynchronous call the test thread waits with waitFor until done is set, then reads the table
 * back. Operations share one queue, so a read also shows the effect of writes made before it
 * without a completion. Tests that need operations to be still pending hold the queue with a gate.
 */
#include "DatabaseTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "network/database/SingleTypeDBStrategy.h"

#include <future>
#include <gtest/gtest.h>
#include <numeric>
#include <sqlite3.h>
#include <thread>

using TestSupport::waitFor;

namespace {

// Holds the database thread until released, so a test can line operations up
// behind it and decide when they run.
class QueueGate {
public:
    // The job captures a shared_future by value, so it refers to nothing in the gate itself and
    // the closure stays copyable; a plain future would make it move-only.
    explicit QueueGate(ZQDatabaseQueue& queue) {
        queue.async([future = m_open.get_future().share()](ZQDatabase&) { future.wait(); });
    }
    // Leaving the scope opens the gate, so the block around a gate marks how long the operations
    // queued inside it stay pending.
    ~QueueGate() { release(); }
    void release() {
        if (!m_released)
            m_open.set_value();
        // A promise throws when it is set twice, and an explicit release() is followed by the one
        // in the destructor; the flag turns the second call into a no-op.
        m_released = true;
    }

private:
    std::promise<void> m_open;
    // A plain bool is enough because the one test that releases from another thread joins that
    // thread before the gate is destroyed.
    bool m_released = false;
};

} // namespace

// The cases share one table and build on each other: the first stores "a", the second collides
// with it, the update changes it, and the refused clear must leave it there. Reordering them
// changes the expected codes.
TEST(DataBaseHelper, WritesCompleteOnTheMainThreadWithTheSqliteResult) {
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();
    EXPECT_FALSE(helper->haveData());

    struct Case {
        const char* name;
        std::function<void(DataBaseHelper::WriteCompletion)> write;
        // The expected error code, where 0 also means that success must be true.
        int code;
    };
    const QList<Case> cases = {
        {"insert", [&](auto done) { helper->asyncAddData(note("a"), done); }, 0},
        {"insert of a stored key", [&](auto done) { helper->asyncAddData(note("a"), done); },
         SQLITE_CONSTRAINT},
        {"remove of a missing row", [&](auto done) { helper->asyncRemoveData(note("zz"), done); }, 0},
        {"update", [&](auto done) { helper->asyncUpdateData(note("a", "changed"), done); }, 0},
        {"clear with a refused name",
         [&](auto done) { helper->asyncClearDBTableWithTableName("NotesTB; drop table NotesTB", done); },
         SQLITE_MISUSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each case, because a done flag left over from the case before would
        // end the wait at once.
        WriteResult result;
        c.write(into(result));
        ASSERT_TRUE(waitFor([&] { return result.done; }));
        EXPECT_TRUE(result.onMainThread);
        EXPECT_EQ(result.error.code, c.code) << result.error.message.toStdString();
        EXPECT_EQ(result.success, c.code == 0);
        // The domain is the same for a success as for a failure, so only the code tells them
        // apart.
        EXPECT_EQ(result.error.domain(), "DatabaseErrorDomain");
    }
    // This was false on the new table; one row has been stored since, and neither the failed
    // insert nor the refused clear changes that.
    EXPECT_TRUE(helper->haveData());
    const ZQDatabaseRecordList rows = readAll(helper);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(static_cast<const NoteRecord&>(*rows[0]).body, "changed");
}

TEST(DataBaseHelper, OperationsRunInTheOrderTheyWereMade) {
    // A batch removed before a later insert of the same record must not undo
    // that insert: the record would be cached again and sent twice otherwise.
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();

    QList<int> completionOrder;
    // Serves both as the index of the next operation and, at the end, as the number of completions
    // to wait for.
    int submitted = 0;
    // The index is captured by value, fixing the position at which the operation was made; the
    // list is shared by reference and records the order of completion.
    auto mark = [&](int index) {
        return [&completionOrder, index](bool, const ZQDatabaseError&) { completionOrder << index; };
    };
    QStringList expected;
    // Rounds 0 to 99 make 200 operations, and the 34 rounds divisible by 3 add one more each. With
    // the late insert that is 235 completions and 35 remaining rows.
    for (int round = 0; round < 100; ++round) {
        const ZQDatabaseRecordPtr sent = note(QStringLiteral("r%1").arg(round));
        helper->asyncAddData(sent, mark(submitted++));
        helper->asyncRemoveDataArr({sent}, mark(submitted++));
        if (round % 3 == 0) {
            helper->asyncAddData(sent, mark(submitted++));
            expected << QStringLiteral("r%1").arg(round);
        }
    }
    // Operations made from another thread queue up behind those made before.
    std::thread([&] { helper->asyncAddData(note("late"), mark(submitted++)); }).join();
    expected << "late";

    // The thread was joined above, so its increment of submitted is visible here and the count no
    // longer changes.
    ASSERT_TRUE(waitFor([&] { return completionOrder.size() == submitted; }));
    QList<int> inOrder(submitted);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(completionOrder, inOrder);
    // Rows come back in the order of their insertion, so the comparison also covers the place of
    // each re-added record.
    EXPECT_EQ(noteIds(readAll(helper)), expected);
}

// The insert made while the program quits: it follows what was queued
// before it, needs no event loop, and returns with the row written or the
// reason it was not.
TEST(DataBaseHelper, SyncAddReturnsWithTheRowWrittenAfterEarlierWork) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = fixture.notes();
    // Three inserts against a limit of two: storing "c" must push out "a".
    helper->setRowLimit(2);
    QueueGate gate(*manager.databaseQueue());
    helper->asyncAddData(note("a"));
    helper->asyncAddData(note("b"));
    // The release has to come from another thread, since syncAddData blocks this one until the
    // gate is open.
    std::thread opener([&] {
        // Not a wait: the gate opens a while after the insert below waits on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });

    const ZQDatabaseError added = helper->syncAddData(note("c"));
    // Joined before any check, because destroying a std::thread that is still joinable ends the
    // program.
    opener.join();
    EXPECT_EQ(added.code, 0) << added.message.toStdString();
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"b", "c"}))
        << "after the earlier inserts, within the limit";

    // The key is stored by now, so the second insert fails, and the reason arrives as the return
    // value instead of through a completion.
    const ZQDatabaseError again = helper->syncAddData(note("c"));
    EXPECT_EQ(again.code, SQLITE_CONSTRAINT) << again.message.toStdString();
}

TEST(DataBaseHelper, QuotesInValuesReachSqlOnlyAsBoundParameters) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = fixture.notes();
    const QString hostile = QStringLiteral("'); DROP TABLE NotesTB; --");
    // Besides the quotes, this holds a "%1" and a "?", which would be altered or counted as a
    // placeholder if the value were ever made part of the statement text.
    const QString quoted = QStringLiteral("O'Brien \"quoted\" ; -- %1 ?");

    WriteResult added;
    // The first record uses the same text as key and as body, so a search by body and a removal by
    // key both have to bind it.
    helper->asyncAddMoreData({note(hostile, hostile), note("b", quoted)}, into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    EXPECT_TRUE(added.success);

    ReadResult found;
    helper->asyncSearchDataWithTxt(hostile, into(found));
    ASSERT_TRUE(waitFor([&] { return found.done; }));
    ASSERT_EQ(found.rows.size(), 1);
    EXPECT_EQ(static_cast<const NoteRecord&>(*found.rows[0]).noteId, hostile);
    EXPECT_EQ(static_cast<const NoteRecord&>(*found.rows[0]).body, hostile);

    WriteResult removed;
    // Removal matches on noteId alone, so the default body of this record plays no part.
    helper->asyncRemoveData(note(hostile), into(removed));
    ASSERT_TRUE(waitFor([&] { return removed.done; }));
    EXPECT_TRUE(tableExists(*manager.databaseQueue(), "NotesTB"));
    const ZQDatabaseRecordList rows = readAll(helper);
    ASSERT_EQ(noteIds(rows), QStringList{"b"});
    EXPECT_EQ(static_cast<const NoteRecord&>(*rows[0]).body, quoted);
}

TEST(DataBaseHelper, RefusedTableNameRunsNoStatement) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    // Creates NotesTB, so that there is a table for the refused name to leave untouched.
    auto helper = fixture.notes();
    // A table name cannot be bound as a parameter; it becomes part of the statement text, so it
    // has to be refused before a statement is built from it.
    auto hostile = fixture.notes("NotesTB (x); drop table NotesTB; create table y");

    WriteResult added;
    hostile->asyncAddData(note("a"), into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    EXPECT_EQ(added.error.code, SQLITE_MISUSE);
    ReadResult read;
    // A refused read still completes, with an error, so a caller waiting for it is not left
    // hanging.
    hostile->asyncReadData(into(read));
    ASSERT_TRUE(waitFor([&] { return read.done; }));
    EXPECT_EQ(read.error.code, SQLITE_MISUSE);
    EXPECT_TRUE(tableExists(*manager.databaseQueue(), "NotesTB"));
}

TEST(DataBaseHelper, MultiRecordWritesReportTheirFirstFailure) {
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();

    // The duplicate fails, the records after it still land, and the operation
    // is not reported as a success because its last statement succeeded.
    WriteResult added;
    helper->asyncAddMoreData({note("a"), note("a"), note("b")}, into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    EXPECT_FALSE(added.success);
    EXPECT_EQ(added.error.code, SQLITE_CONSTRAINT);
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"a", "b"}));

    WriteResult refreshed;
    // A refresh replaces the contents: "a" and "b" from the step above are gone afterwards,
    // although neither is named here.
    helper->asyncRefreshData({note("x"), note("y")}, into(refreshed));
    ASSERT_TRUE(waitFor([&] { return refreshed.done; }));
    EXPECT_TRUE(refreshed.success);
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"x", "y"}));

    WriteResult cleared;
    helper->asyncClearDBTableWithTableName("NotesTB", into(cleared));
    ASSERT_TRUE(waitFor([&] { return cleared.done; }));
    EXPECT_TRUE(cleared.success);
    EXPECT_TRUE(readAll(helper).isEmpty());
}

// Rows move to another table all together or not at all: a row the target
// refuses keeps every row where it was.
TEST(DataBaseHelper, MovingRowsToAnotherTableIsAllOrNothing) {
    DatabaseFixture fixture;
    fixture.open();
    auto source = fixture.notes(QStringLiteral("FromTB"));
    auto target = fixture.notes(QStringLiteral("ToTB"));
    // The middle row is the one that will collide, so a move that went row by row would already
    // have copied "a" by then.
    source->asyncAddMoreData({note("a"), note("b"), note("c")});
    target->asyncAddData(note("b"));

    ReadResult refused;
    source->asyncMoveAllDataTo(target, into(refused));
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    EXPECT_EQ(refused.error.code, SQLITE_CONSTRAINT);
    EXPECT_TRUE(refused.rows.isEmpty());
    EXPECT_EQ(noteIds(readAll(source)), (QStringList{"a", "b", "c"}));
    // Only the row that was there before: "a" has not stayed behind in the target.
    EXPECT_EQ(noteIds(readAll(target)), QStringList{"b"});

    // Needs no completion, because the move below is queued after it and finds the key free.
    target->asyncRemoveData(note("b"));
    ReadResult moved;
    source->asyncMoveAllDataTo(target, into(moved));
    ASSERT_TRUE(waitFor([&] { return moved.done; }));
    EXPECT_EQ(moved.error.code, 0) << moved.error.message.toStdString();
    EXPECT_TRUE(moved.onMainThread);
    // The completion hands over the rows that were moved, so the caller need not read the target.
    EXPECT_EQ(noteIds(moved.rows), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(readAll(source).isEmpty());
    EXPECT_FALSE(source->haveData());
    EXPECT_EQ(noteIds(readAll(target)), (QStringList{"a", "b", "c"}));

    // A table of another database is no place to move to.
    DatabaseFixture other;
    // Its tables lie in a different file behind a different queue, even though the table name is
    // an ordinary one.
    other.open();
    ReadResult elsewhere;
    target->asyncMoveAllDataTo(other.notes(), into(elsewhere));
    ASSERT_TRUE(waitFor([&] { return elsewhere.done; }));
    EXPECT_EQ(elsewhere.error.code, SQLITE_MISUSE);
    EXPECT_EQ(noteIds(readAll(target)), (QStringList{"a", "b", "c"}));
}

TEST(DataBaseHelper, RowLimitDropsTheOldestRowsAndLogsIt) {
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();
    helper->setRowLimit(3);

    QStringList warnings;
    WriteResult last;
    {
        // The wait stays inside this block, since the inserts run, and log, after the calls that
        // queue them have returned.
        TestSupport::LogCapture log;
        for (int i = 0; i < 4; ++i)
            helper->asyncAddData(note(QStringLiteral("n%1").arg(i)));
        helper->asyncAddMoreData({note("n4"), note("n5")}, into(last));
        ASSERT_TRUE(waitFor([&] { return last.done; }));
        warnings = log.texts(QtWarningMsg);
    }

    EXPECT_TRUE(last.success);
    // Six records went in under a cap of three: n3 pushes out n0, and the batch of n4 and n5
    // pushes out n1 and n2.
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"n3", "n4", "n5"}));
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.last().contains("NotesTB")) << warnings.last().toStdString();
    EXPECT_TRUE(warnings.last().contains("oldest"));

    // A gap left by a removal is not a row: the cap counts rows.
    helper->asyncRemoveData(note("n4"));
    // Two rows are left after the removal, so n6 makes three and nothing is dropped. A cap
    // reckoned from the distance between row numbers would have lost n3 here.
    helper->asyncAddData(note("n6"));
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"n3", "n5", "n6"}));
    // This is the fourth row, so n3, now the oldest, has to go.
    helper->asyncAddData(note("n7"));
    EXPECT_EQ(noteIds(readAll(helper)), (QStringList{"n5", "n6", "n7"}));
}

TEST(DataBaseHelper, ALaterReadCancelsAnEarlierOneThatHasNotRun) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = fixture.notes();
    helper->asyncAddData(note("a"));

    ReadResult first, second, cancelled;
    {
        // Without the gate the first read could finish before the second is made, and there would
        // be nothing to cancel.
        QueueGate gate(*manager.databaseQueue());
        helper->asyncReadData(into(first));
        helper->asyncReadData(into(second));
    }
    ASSERT_TRUE(waitFor([&] { return first.done && second.done; }));
    // A cancelled read is still answered, once its turn has come, with a code of its own and no
    // rows.
    EXPECT_EQ(first.error.code, ZQDatabaseError::CancelCode);
    EXPECT_TRUE(first.rows.isEmpty());
    EXPECT_TRUE(first.onMainThread);
    EXPECT_EQ(second.error.code, 0);
    EXPECT_EQ(noteIds(second.rows), QStringList{"a"});

    {
        QueueGate gate(*manager.databaseQueue());
        helper->asyncReadData(into(cancelled));
        helper->cancelReadData();
    }
    ASSERT_TRUE(waitFor([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.error.code, ZQDatabaseError::CancelCode);
}

TEST(DataBaseHelper, ReadsOfAGoneHelperAreDroppedWhileItsWritesFinish) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = fixture.notes();
    // Both results are declared outside the block because the pending completions hold references
    // to them after it ends.
    ReadResult read;
    WriteResult written;
    {
        QueueGate gate(*manager.databaseQueue());
        helper->asyncAddData(note("kept"), into(written));
        helper->asyncReadData(into(read));
        // Drops the test's reference while both operations are still waiting behind the gate.
        helper.reset();
    }
    ASSERT_TRUE(waitFor([&] { return written.done; }));
    EXPECT_TRUE(written.success);
    // A missing completion proves something only once the read has had its turn and whatever was
    // posted to the main thread has been handled, hence these two steps in this order.
    manager.databaseQueue()->waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(read.done);
    EXPECT_EQ(noteIds(readAll(fixture.notes())), QStringList{"kept"});
}

TEST(DataBaseHelper, SyncSearchCompletesOnTheCallingThreadBeforeReturning) {
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();
    helper->asyncAddMoreData({note("a", "same"), note("b", "same"), note("c", "other")});

    // The search waits for the writes queued before it.
    ReadResult result;
    helper->syncSearchDataWithTxt("same", into(result));
    // Checked without waitFor: the completion must have run before the call returned.
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(result.onMainThread);
    EXPECT_EQ(result.error.code, 0);
    EXPECT_EQ(noteIds(result.rows), (QStringList{"a", "b"}));

    // A completion that starts another synchronous operation does not deadlock.
    ReadResult nested;
    // The inner search starts while the outer call has not returned yet. If the completion ran
    // with the database thread still occupied, the inner call would wait for itself.
    helper->syncSearchDataWithTxt("same", [&](const ZQDatabaseRecordList&, const ZQDatabaseError&) {
        helper->syncSearchDataWithTxt("other", into(nested));
    });
    EXPECT_EQ(noteIds(nested.rows), QStringList{"c"});
}

TEST(DataBaseHelper, StrategyWithoutSingleRecordOperationsAnswersMinusOne) {
    struct BulkOnlyStrategy : SingleTypeDBStrategy {
        using SingleTypeDBStrategy::SingleTypeDBStrategy;
        // The only difference from the base strategy; the inherited constructors keep the rest the
        // same.
        bool offersSingleRecordOperations() const override { return false; }
    };
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = DataBaseHelper::create(
        std::make_unique<BulkOnlyStrategy>("BulkTB", ZQDatabaseRecordType::of<NoteRecord>()),
        manager.databaseQueue());
    WriteResult added;
    helper->asyncAddData(note("a"), into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    EXPECT_FALSE(added.success);
    EXPECT_EQ(added.error.code, ZQDatabaseError::UnsupportedCode);
    // The read succeeds, so the table exists and the refusal concerns the write alone.
    EXPECT_TRUE(readAll(helper).isEmpty());
}

TEST(DataBaseHelper, WritesStillLandWhenEveryOwnerLetGoBeforeTheyRan) {
    // The pending write is then the last owner of the helper, and so of the
    // queue, which is released on the queue's own thread.
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = fixture.notes();
    WriteResult written;
    {
        // The gate keeps no reference to the queue, so it can still be opened after the manager
        // has been destroyed. The manager reference above must not be used from then on.
        QueueGate gate(*manager.databaseQueue());
        helper->asyncAddMoreData({note("a"), note("b")}, into(written));
        helper.reset();
        fixture.manager.reset();
    }
    ASSERT_TRUE(waitFor([&] { return written.done; }));
    EXPECT_TRUE(written.success);

    // The same folder and settings are opened again with the version unchanged, so the rows found
    // here were written to the file.
    fixture.open();
    EXPECT_EQ(noteIds(readAll(fixture.notes())), (QStringList{"a", "b"}));
}

TEST(DataBaseHelper, EverySingleRecordWriteOfABulkOnlyStrategyIsRefusedAndChangesNothing) {
    struct BulkOnlyStrategy : SingleTypeDBStrategy {
        using SingleTypeDBStrategy::SingleTypeDBStrategy;
        bool offersSingleRecordOperations() const override { return false; }
    };
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = DataBaseHelper::create(
        std::make_unique<BulkOnlyStrategy>("BulkTB", ZQDatabaseRecordType::of<NoteRecord>()),
        manager.databaseQueue());
    WriteResult kept;
    // Writing a list is still allowed and supplies the row that the refused operations must leave
    // alone.
    helper->asyncAddMoreData({note("a", "first")}, into(kept));
    ASSERT_TRUE(waitFor([&] { return kept.done; }));
    ASSERT_TRUE(kept.success);

    // The add uses a new key while update and remove aim at the stored one, so each would change
    // the table if it were carried out.
    const struct {
        const char* name;
        std::function<void(DataBaseHelper::WriteCompletion)> write;
    } cases[] = {
        {"add", [&](auto done) { helper->asyncAddData(note("b"), done); }},
        {"update", [&](auto done) { helper->asyncUpdateData(note("a", "second"), done); }},
        {"remove", [&](auto done) { helper->asyncRemoveData(note("a"), done); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteResult result;
        c.write(into(result));
        ASSERT_TRUE(waitFor([&] { return result.done; }));
        EXPECT_TRUE(result.onMainThread);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error.code, ZQDatabaseError::UnsupportedCode);
        // Read after each case, so that a change is reported under the name of the operation that
        // made it.
        const ZQDatabaseRecordList rows = readAll(helper);
        ASSERT_EQ(noteIds(rows), QStringList{"a"});
        EXPECT_EQ(static_cast<const NoteRecord&>(*rows[0]).body, "first");
        EXPECT_TRUE(helper->haveData());
    }
}
