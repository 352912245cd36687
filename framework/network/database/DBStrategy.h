#pragma once

#include "ZQDatabaseRecord.h"

#include <QString>

class ZQDatabase;

// Turns each operation of a table helper into SQL for one table. Every
// operation is given the open database and runs on the database queue.
class DBStrategy {
public:
    virtual ~DBStrategy() = default;

    virtual QString tableName() const = 0;

    virtual void createTablesWithDB(ZQDatabase& db) = 0;
    virtual ZQDatabaseRecordList readDataWithDB(ZQDatabase& db) = 0;
    virtual ZQDatabaseRecordList searchDataWithDB(ZQDatabase& db, const QString& searchText) = 0;
    virtual void refreshDataWithDb(ZQDatabase& db, const ZQDatabaseRecordList& records) = 0;
    virtual void addMoreDataWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) = 0;
    virtual void removeDataArrWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) = 0;
    virtual qint64 dataCountWithDb(ZQDatabase& db) = 0;
    // Whether the table has any row, without counting them all.
    virtual bool hasDataWithDb(ZQDatabase& db) { return dataCountWithDb(db) > 0; }

    // The single-record operations are optional; a helper asks before calling.
    virtual bool offersSingleRecordOperations() const { return false; }
    virtual void addDataWithDB(ZQDatabase&, const ZQDatabaseRecordPtr&) {}
    virtual void updateDataWithDB(ZQDatabase&, const ZQDatabaseRecordPtr&) {}
    virtual void removeDataWithDB(ZQDatabase&, const ZQDatabaseRecordPtr&) {}

    // Deletes the oldest rows beyond the first `keep` and gives how many went.
    virtual qint64 dropOldestWithDB(ZQDatabase& db, qint64 keep) = 0;
};
