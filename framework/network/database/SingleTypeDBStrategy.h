#pragma once

#include "DBStrategy.h"
#include "ZQDatabaseRecordType.h"

#include <memory>

// A table whose rows are all of one record type, which supplies the SQL of
// its rows. Rows are read back in the order they were inserted.
class SingleTypeDBStrategy : public DBStrategy {
public:
    SingleTypeDBStrategy(const QString& tableName, std::shared_ptr<const ZQDatabaseRecordType> typeClass);

    // Table names are ours and are written into statement text, so only plain
    // identifiers ([A-Za-z0-9_]) are taken; any other name fails every operation.
    static bool isValidTableName(const QString& name);

    QString tableName() const override { return m_tableName; }
    std::shared_ptr<const ZQDatabaseRecordType> typeClass() const { return m_typeClass; }

    void createTablesWithDB(ZQDatabase& db) override;
    ZQDatabaseRecordList readDataWithDB(ZQDatabase& db) override;
    ZQDatabaseRecordList searchDataWithDB(ZQDatabase& db, const QString& searchText) override;
    void refreshDataWithDb(ZQDatabase& db, const ZQDatabaseRecordList& records) override;
    void addMoreDataWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) override;
    void removeDataArrWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) override;
    qint64 dataCountWithDb(ZQDatabase& db) override;
    bool hasDataWithDb(ZQDatabase& db) override;

    bool offersSingleRecordOperations() const override { return true; }
    void addDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) override;
    void updateDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) override;
    void removeDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) override;

    qint64 dropOldestWithDB(ZQDatabase& db, qint64 keep) override;

private:
    bool checkTableName(ZQDatabase& db) const;
    ZQDatabaseRecordList decodeRows(ZQDatabase& db, const QString& sql, const QVariantList& arguments);
    // Runs the records' hook in one transaction: all or nothing reaches the
    // file, and the per-record hooks keep their own results.
    template <class Hook>
    void eachInTransaction(ZQDatabase& db, const ZQDatabaseRecordList& records, Hook hook);

    const QString m_tableName;
    const std::shared_ptr<const ZQDatabaseRecordType> m_typeClass;
    const bool m_validName;
};
