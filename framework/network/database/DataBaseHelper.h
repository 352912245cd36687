#pragma once

#include "DBStrategy.h"
#include "ZQDatabaseError.h"
#include "ZQDatabaseRecord.h"

#include <atomic>
#include <functional>
#include <memory>

class ZQDatabaseQueue;

// Asynchronous operations on one table. Every operation is queued on the
// database queue at the moment it is called, so operations run in the order
// they were made, whichever thread made them. Completions run on the main
// thread and carry the operation's SQLite result (code 0 for success).
class DataBaseHelper : public std::enable_shared_from_this<DataBaseHelper> {
public:
    using RowsCompletion =
        std::function<void(const ZQDatabaseRecordList& rows, const ZQDatabaseError& error)>;
    using WriteCompletion = std::function<void(bool success, const ZQDatabaseError& error)>;

    // Makes the helper and, before returning, lets the strategy create its
    // table (an existing table is kept).
    static std::shared_ptr<DataBaseHelper> create(std::unique_ptr<DBStrategy> dataStrategy,
                                                  std::shared_ptr<ZQDatabaseQueue> databaseQueue);

    bool haveData() const { return m_haveData; }
    const DBStrategy& dataStrategy() const { return *m_dataStrategy; }
    std::shared_ptr<ZQDatabaseQueue> databaseQueue() const { return m_databaseQueue; }

    // Keeps at most this many rows: after each write that adds rows the oldest
    // beyond the cap are dropped (and logged). 0, the default, keeps all.
    void setRowLimit(qint64 limit) { m_rowLimit = limit; }
    qint64 rowLimit() const { return m_rowLimit; }

    // All rows, oldest first. A later read or cancelReadData makes this one end
    // with the cancel error; a read whose helper is gone by its turn is dropped.
    void asyncReadData(RowsCompletion finish);
    void cancelReadData();

    // The rows matching the text, the completion called on the calling thread
    // before this returns. It must not wait for another database operation.
    void syncSearchDataWithTxt(const QString& text, const RowsCompletion& finish);
    void asyncSearchDataWithTxt(const QString& text, RowsCompletion finish);
    // Searches are never cancelled; the counter is kept for callers that read it.
    void cancelSearchData() { ++m_asyncSearchDataID; }

    void asyncRefreshData(const ZQDatabaseRecordList& records, WriteCompletion finish = {});
    void asyncAddMoreData(const ZQDatabaseRecordList& records, WriteCompletion finish = {});
    void asyncAddData(const ZQDatabaseRecordPtr& record, WriteCompletion finish = {});
    // The same insert, after everything queued before it, on the calling
    // thread, which it blocks: when it returns the row is committed (or the
    // result says why not). Needs no event loop, so it also serves while the
    // program quits.
    ZQDatabaseError syncAddData(const ZQDatabaseRecordPtr& record);
    void asyncUpdateData(const ZQDatabaseRecordPtr& record, WriteCompletion finish = {});
    void asyncRemoveData(const ZQDatabaseRecordPtr& record, WriteCompletion finish = {});
    void asyncRemoveDataArr(const ZQDatabaseRecordList& records, WriteCompletion finish = {});
    void asyncClearDBTableWithTableName(const QString& tableName, WriteCompletion finish = {});
    // Moves every row of this table into the target, a table of the same
    // database, in one transaction: all of them or none. The completion gets
    // the rows moved, oldest first.
    void asyncMoveAllDataTo(std::shared_ptr<DataBaseHelper> target, RowsCompletion finish = {});

private:
    DataBaseHelper(std::unique_ptr<DBStrategy> dataStrategy, std::shared_ptr<ZQDatabaseQueue> databaseQueue);

    // Queues a write that keeps the helper alive until it has run.
    void write(std::function<void(ZQDatabase&)> statements, bool addsRows, WriteCompletion finish);
    // Runs a write's statements on the open database and gives their result.
    ZQDatabaseError runWrite(ZQDatabase& db, const std::function<void(ZQDatabase&)>& statements,
                             bool addsRows);
    // One of the strategy's single-record operations.
    using RecordWrite = void (DBStrategy::*)(ZQDatabase&, const ZQDatabaseRecordPtr&);
    // The statements that write one record, which fail with the unsupported
    // code when the strategy offers no single-record operations.
    std::function<void(ZQDatabase&)> recordStatements(RecordWrite operation,
                                                      const ZQDatabaseRecordPtr& record);
    // Queues the write of one record.
    void writeRecord(RecordWrite operation, const ZQDatabaseRecordPtr& record, bool addsRows,
                     WriteCompletion finish);
    void updateHaveData(ZQDatabase& db);
    void dropBeyondLimit(ZQDatabase& db);

    std::atomic<bool> m_haveData = false;
    const std::unique_ptr<DBStrategy> m_dataStrategy;
    const std::shared_ptr<ZQDatabaseQueue> m_databaseQueue;
    std::atomic<quint64> m_asyncReadDataID = 0;
    std::atomic<quint64> m_asyncSearchDataID = 0;
    std::atomic<qint64> m_rowLimit = 0;
};
