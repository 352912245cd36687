/*
 * Turns each request on one table into a block on the shared database queue, where the strategy
 * runs the SQL and the helper collects the result. Queued reads and searches hold the helper
 * weakly and are dropped once it is gone, while queued writes hold it strongly so that they still
 * run. A request starts with beginOperation and ends by taking operationResult, which keeps the
 * first failure; completions of queued work then go through deliver. Record writes share runWrite,
 * which also applies the row cap and refreshes the cached flag behind haveData.
 */
#include "DataBaseHelper.h"

#include "SingleTypeDBStrategy.h"
#include "ZQDatabaseLog.h"
#include "ZQDatabaseQueue.h"
#include "platform/threading/ZQMainThread.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace {
// After the application object is gone nobody is left to receive a completion.
void deliver(std::function<void()> fn) {
    if (QCoreApplication::instance())
        ZQMainThread::post(std::move(fn));
}

ZQDatabaseError cancelError() {
    return {ZQDatabaseError::CancelCode, QString()};
}
} // namespace

std::shared_ptr<DataBaseHelper> DataBaseHelper::create(std::unique_ptr<DBStrategy> dataStrategy,
                                                       std::shared_ptr<ZQDatabaseQueue> databaseQueue) {
    // The constructor is private, so make_shared cannot reach it. The shared pointer has to own
    // the helper before shared_from_this or weak_from_this is used.
    std::shared_ptr<DataBaseHelper> helper(
        new DataBaseHelper(std::move(dataStrategy), std::move(databaseQueue)));
    // sync returns after the block has run, so the block may refer to the local helper, and
    // whatever is queued through this helper later finds the table creation already done.
    helper->m_databaseQueue->sync([&](ZQDatabase& db) {
        // A table that exists already makes the create statement fail; that is expected.
        helper->m_dataStrategy->createTablesWithDB(db);
        helper->updateHaveData(db);
    });
    return helper;
}

DataBaseHelper::DataBaseHelper(std::unique_ptr<DBStrategy> dataStrategy,
                               std::shared_ptr<ZQDatabaseQueue> databaseQueue)
    : m_dataStrategy(std::move(dataStrategy))
    , m_databaseQueue(std::move(databaseQueue)) {}

void DataBaseHelper::updateHaveData(ZQDatabase& db) {
    // The query in hasDataWithDb replaces the last error even when it succeeds. If an insert left
    // code 19, the query would turn it into 0; putting the saved pair back keeps 19.
    const ZQDatabaseError result = db.lastError();
    m_haveData = m_dataStrategy->hasDataWithDb(db);
    // Counting must not change what the operation reports.
    db.setError(result.code, result.message);
}

void DataBaseHelper::dropBeyondLimit(ZQDatabase& db) {
    // Read once, so that the test, the delete and the log line use the same cap even if
    // setRowLimit is called meanwhile. A negative limit keeps all rows, as 0 does.
    const qint64 limit = m_rowLimit;
    if (limit <= 0)
        return;
    const qint64 dropped = m_dataStrategy->dropOldestWithDB(db, limit);
    if (dropped > 0)
        qCWarning(lcDatabase).noquote() << "table" << m_dataStrategy->tableName() << "is capped at" << limit
                                        << "rows: dropped the" << dropped << "oldest";
}

void DataBaseHelper::asyncReadData(RowsCompletion finish) {
    // A new number makes the reads queued earlier stale. If the counter was 4, this read gets 5; a
    // later read or cancelReadData moves it to 6, and the check in the block then finds 6 instead
    // of 5.
    const quint64 readId = ++m_asyncReadDataID;
    std::weak_ptr<DataBaseHelper> weakSelf = weak_from_this();
    m_databaseQueue->async([weakSelf, readId, finish = std::move(finish)](ZQDatabase& db) {
        std::shared_ptr<DataBaseHelper> self = weakSelf.lock();
        // Here finish is not called at all, not even with the cancel error.
        if (!self)
            return;
        auto cancelled = [&] {
            if (self->m_asyncReadDataID == readId)
                return false;
            if (finish)
                deliver([finish] { finish({}, cancelError()); });
            return true;
        };
        // Tested before the query to save its work, and again after it because a cancel can arrive
        // while the rows are being read.
        if (cancelled())
            return;
        db.beginOperation();
        ZQDatabaseRecordList rows = self->m_dataStrategy->readDataWithDB(db);
        const ZQDatabaseError result = db.operationResult();
        // This is the last point where a cancel counts. Once the rows are posted to the main
        // thread, they are delivered.
        if (cancelled())
            return;
        if (finish)
            deliver([finish, rows = std::move(rows), result] { finish(rows, result); });
    });
}

void DataBaseHelper::cancelReadData() {
    // Queued reads hold numbers up to the old value, so none of them matches now. A query that is
    // already running is not interrupted; its rows are discarded afterwards.
    ++m_asyncReadDataID;
}

void DataBaseHelper::syncSearchDataWithTxt(const QString& text, const RowsCompletion& finish) {
    // finish is called inside the block, while the queue is still occupied. A completion that
    // waited for another operation on this queue would wait for its own end.
    m_databaseQueue->sync([&](ZQDatabase& db) {
        db.beginOperation();
        const ZQDatabaseRecordList rows = m_dataStrategy->searchDataWithDB(db, text);
        const ZQDatabaseError result = db.operationResult();
        if (finish)
            finish(rows, result);
    });
}

void DataBaseHelper::asyncSearchDataWithTxt(const QString& text, RowsCompletion finish) {
    std::weak_ptr<DataBaseHelper> weakSelf = weak_from_this();
    m_databaseQueue->async([weakSelf, text, finish = std::move(finish)](ZQDatabase& db) {
        std::shared_ptr<DataBaseHelper> self = weakSelf.lock();
        if (!self)
            return;
        db.beginOperation();
        ZQDatabaseRecordList rows = self->m_dataStrategy->searchDataWithDB(db, text);
        const ZQDatabaseError result = db.operationResult();
        if (finish)
            deliver([finish, rows = std::move(rows), result] { finish(rows, result); });
    });
}

// Has to run inside a queue block. The result is taken before the trimming and the flag update, so
// a failure in either does not turn a finished write into a failed one.
ZQDatabaseError DataBaseHelper::runWrite(ZQDatabase& db, const std::function<void(ZQDatabase&)>& statements,
                                         bool addsRows) {
    db.beginOperation();
    statements(db);
    const ZQDatabaseError result = db.operationResult();
    // A failed write pushes out no old rows. With a cap of 100 and 100 rows stored, a successful
    // insert makes 101 and the oldest one goes.
    if (addsRows && result.isSuccess())
        dropBeyondLimit(db);
    updateHaveData(db);
    return result;
}

void DataBaseHelper::write(std::function<void(ZQDatabase&)> statements, bool addsRows,
                           WriteCompletion finish) {
    // The strong self also covers the plain this captured by the statements passed in, so they can
    // still reach m_dataStrategy when their turn comes.
    m_databaseQueue->async([self = shared_from_this(), statements = std::move(statements), addsRows,
                            finish = std::move(finish)](ZQDatabase& db) {
        const ZQDatabaseError result = self->runWrite(db, statements, addsRows);
        if (finish)
            deliver([finish, result] { finish(result.isSuccess(), result); });
    });
}

void DataBaseHelper::asyncRefreshData(const ZQDatabaseRecordList& records, WriteCompletion finish) {
    // The new list may itself be longer than the cap, so a refresh counts as adding rows.
    write([this, records](ZQDatabase& db) { m_dataStrategy->refreshDataWithDb(db, records); }, true,
          std::move(finish));
}

void DataBaseHelper::asyncAddMoreData(const ZQDatabaseRecordList& records, WriteCompletion finish) {
    write([this, records](ZQDatabase& db) { m_dataStrategy->addMoreDataWithDB(db, records); }, true,
          std::move(finish));
}

// The returned function holds a plain this and must run while the helper lives: write ensures that
// with its strong self, and syncAddData runs it before returning.
std::function<void(ZQDatabase&)> DataBaseHelper::recordStatements(RecordWrite operation,
                                                                  const ZQDatabaseRecordPtr& record) {
    return [this, operation, record](ZQDatabase& db) {
        // Asked when the block runs, not when it is queued, so the refusal is recorded after
        // beginOperation and comes back as the result of this operation.
        if (m_dataStrategy->offersSingleRecordOperations())
            (m_dataStrategy.get()->*operation)(db, record);
        else
            db.setError(ZQDatabaseError::UnsupportedCode, QStringLiteral("operation not offered"));
    };
}

void DataBaseHelper::writeRecord(RecordWrite operation, const ZQDatabaseRecordPtr& record, bool addsRows,
                                 WriteCompletion finish) {
    write(recordStatements(operation, record), addsRows, std::move(finish));
}

void DataBaseHelper::asyncAddData(const ZQDatabaseRecordPtr& record, WriteCompletion finish) {
    writeRecord(&DBStrategy::addDataWithDB, record, true, std::move(finish));
}

ZQDatabaseError DataBaseHelper::syncAddData(const ZQDatabaseRecordPtr& record) {
    const auto statements = recordStatements(&DBStrategy::addDataWithDB, record);
    ZQDatabaseError result;
    m_databaseQueue->sync([&](ZQDatabase& db) { result = runWrite(db, statements, true); });
    return result;
}

void DataBaseHelper::asyncUpdateData(const ZQDatabaseRecordPtr& record, WriteCompletion finish) {
    // The strategy updates by removing and inserting, so the cap is applied here too.
    writeRecord(&DBStrategy::updateDataWithDB, record, true, std::move(finish));
}

void DataBaseHelper::asyncRemoveData(const ZQDatabaseRecordPtr& record, WriteCompletion finish) {
    writeRecord(&DBStrategy::removeDataWithDB, record, false, std::move(finish));
}

void DataBaseHelper::asyncRemoveDataArr(const ZQDatabaseRecordList& records, WriteCompletion finish) {
    write([this, records](ZQDatabase& db) { m_dataStrategy->removeDataArrWithDB(db, records); }, false,
          std::move(finish));
}

void DataBaseHelper::asyncClearDBTableWithTableName(const QString& tableName, WriteCompletion finish) {
    m_databaseQueue->async(
        [self = shared_from_this(), tableName, finish = std::move(finish)](ZQDatabase& db) {
            db.beginOperation();
            // SQL cannot bind a table name as a parameter, so it goes into the text and only a
            // plain identifier is let through. The table need not be the one this helper works on.
            if (SingleTypeDBStrategy::isValidTableName(tableName))
                db.executeUpdate(QStringLiteral("DELETE FROM %1").arg(tableName));
            else
                db.setError(SQLITE_MISUSE, QStringLiteral("table name refused: %1").arg(tableName));
            const ZQDatabaseError result = db.operationResult();
            if (finish)
                deliver([finish, result] { finish(result.isSuccess(), result); });
        });
}

void DataBaseHelper::asyncMoveAllDataTo(std::shared_ptr<DataBaseHelper> target, RowsCompletion finish) {
    m_databaseQueue->async(
        [self = shared_from_this(), target = std::move(target), finish = std::move(finish)](ZQDatabase& db) {
            db.beginOperation();
            ZQDatabaseRecordList rows;
            // One transaction covers one connection, so a target on another queue is refused.
            // Moving a table into itself is refused too, since the rows just inserted would be up
            // for removal again.
            if (!target || target->m_databaseQueue != self->m_databaseQueue || target.get() == self.get()) {
                db.setError(SQLITE_MISUSE,
                            QStringLiteral("rows move only to another table of the same database"));
            } else {
                // The batch insert and removal below ask for transactions of their own, but while
                // this one is open beginTransaction returns false and they join it. Nothing is
                // therefore committed until both have run.
                const bool inTransaction = db.beginTransaction();
                rows = self->m_dataStrategy->readDataWithDB(db);
                if (!rows.isEmpty()) {
                    target->m_dataStrategy->addMoreDataWithDB(db, rows);
                    self->m_dataStrategy->removeDataArrWithDB(db, rows);
                }
                // Commits only if no step has failed so far; an earlier failure or a failing
                // commit leads to the rollback.
                if (inTransaction && !(db.operationResult().isSuccess() && db.commit()))
                    db.rollback();
                // The first failure outlasts a successful rollback, so it is still seen here, and
                // the completion gets an empty list with the error.
                if (!db.operationResult().isSuccess())
                    rows.clear();
                else
                    target->dropBeyondLimit(db);
                target->updateHaveData(db);
            }
            self->updateHaveData(db);
            const ZQDatabaseError result = db.operationResult();
            if (finish)
                deliver([finish, rows = std::move(rows), result] { finish(rows, result); });
        });
}
