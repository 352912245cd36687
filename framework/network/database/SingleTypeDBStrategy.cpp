/*
 * Builds the SQL for one table and runs it on the database passed to each call, while the record
 * type and the records supply the parts that depend on the columns. Operations first check the
 * table name and do nothing but record an error if it was refused. Write methods return no result;
 * the caller finds it in the error state of the database. Refreshes, batches and updates open a
 * transaction or join the one already open, and commit only what they opened themselves. Row ids
 * stand for age, both when reading in order and when dropping the oldest rows.
 */
#include "SingleTypeDBStrategy.h"

#include "ZQDatabase.h"

#include <QRegularExpression>
#include <sqlite3.h>

// A null record type is replaced by a default one, so the other methods need no null test. The
// name is judged once here, which is enough because it is const.
SingleTypeDBStrategy::SingleTypeDBStrategy(const QString& tableName,
                                           std::shared_ptr<const ZQDatabaseRecordType> typeClass)
    : m_tableName(tableName)
    , m_typeClass(typeClass ? std::move(typeClass) : std::make_shared<const ZQDatabaseRecordType>())
    , m_validName(isValidTableName(tableName)) {}

bool SingleTypeDBStrategy::isValidTableName(const QString& name) {
    // Static, so the pattern is compiled once. The plus sign refuses an empty name;
    // QosCacheFor42tb passes, web-cache does not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    return identifier.match(name).hasMatch();
}

bool SingleTypeDBStrategy::checkTableName(ZQDatabase& db) const {
    if (!m_validName)
        db.setError(SQLITE_MISUSE, QStringLiteral("table name refused: %1").arg(m_tableName));
    return m_validName;
}

void SingleTypeDBStrategy::createTablesWithDB(ZQDatabase& db) {
    if (!checkTableName(db))
        return;
    const QString sql = m_typeClass->getCreateTableSqlWithName(m_tableName);
    // A type that gives no create statement leaves the table unmade without recording an error.
    if (!sql.isEmpty())
        db.executeUpdate(sql);
}

ZQDatabaseRecordList SingleTypeDBStrategy::decodeRows(ZQDatabase& db, const QString& sql,
                                                      const QVariantList& arguments) {
    ZQDatabaseRecordList records;
    db.executeQuery(sql, arguments, [&](const ZQResultSet& row) {
        // A row that gives no record is left out, and returning true moves on to the next one.
        if (ZQDatabaseRecordPtr record = m_typeClass->fromResultSet(row))
            records.append(std::move(record));
        return true;
    });
    // If a step fails midway, the list holds the rows read before it, and only the error in db
    // shows that it is incomplete.
    return records;
}

ZQDatabaseRecordList SingleTypeDBStrategy::readDataWithDB(ZQDatabase& db) {
    if (!checkTableName(db))
        return {};
    // Without the order clause SQLite promises no particular row order.
    return decodeRows(db, QStringLiteral("select * from %1 order by rowid").arg(m_tableName), {});
}

ZQDatabaseRecordList SingleTypeDBStrategy::searchDataWithDB(ZQDatabase& db, const QString& searchText) {
    if (!checkTableName(db))
        return {};
    const QString sql = m_typeClass->getSimpleSearchWithName(m_tableName);
    // A type without a search statement finds nothing and records no error.
    if (sql.isEmpty())
        return {};
    // The text is bound as a value and not read as SQL. The statement of the type must take
    // exactly one parameter, or bind refuses it.
    return decodeRows(db, sql, {searchText});
}

template <class Hook>
void SingleTypeDBStrategy::eachInTransaction(ZQDatabase& db, const ZQDatabaseRecordList& records, Hook hook) {
    // False when a transaction is already open, as during asyncMoveAllDataTo. The commit below is
    // then left to whoever opened it.
    const bool inTransaction = db.beginTransaction();
    for (const ZQDatabaseRecordPtr& record : records) {
        if (record)
            hook(*record);
    }
    if (inTransaction)
        db.commit();
}

void SingleTypeDBStrategy::refreshDataWithDb(ZQDatabase& db, const ZQDatabaseRecordList& records) {
    if (!checkTableName(db))
        return;
    // If the program stops between the delete and the commit, SQLite discards the unfinished
    // transaction and the old rows remain. An empty list simply empties the table.
    const bool inTransaction = db.beginTransaction();
    db.executeUpdate(QStringLiteral("delete from %1").arg(m_tableName));
    for (const ZQDatabaseRecordPtr& record : records) {
        if (record)
            record->insertWithDB(db, m_tableName);
    }
    if (inTransaction)
        db.commit();
}

void SingleTypeDBStrategy::addMoreDataWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) {
    if (checkTableName(db))
        eachInTransaction(db, records, [&](const ZQDatabaseRecord& r) { r.insertWithDB(db, m_tableName); });
}

void SingleTypeDBStrategy::removeDataArrWithDB(ZQDatabase& db, const ZQDatabaseRecordList& records) {
    if (checkTableName(db))
        eachInTransaction(db, records, [&](const ZQDatabaseRecord& r) { r.removeWithDB(db, m_tableName); });
}

qint64 SingleTypeDBStrategy::dataCountWithDb(ZQDatabase& db) {
    if (!checkTableName(db))
        return 0;
    qint64 count = 0;
    db.executeQuery(QStringLiteral("SELECT count(*) as 'count' FROM %1").arg(m_tableName), {},
                    [&](const ZQResultSet& row) {
                        count = row.longLongIntForColumn(QStringLiteral("count"));
                        return false;
                    });
    return count;
}

bool SingleTypeDBStrategy::hasDataWithDb(ZQDatabase& db) {
    if (!checkTableName(db))
        return false;
    bool found = false;
    // The limit ends the search at the first row, which keeps this cheap on a large table, where a
    // count would read every row. The helper asks this after each record write.
    db.executeQuery(QStringLiteral("select 1 from %1 limit 1").arg(m_tableName), {}, [&](const ZQResultSet&) {
        found = true;
        return false;
    });
    return found;
}

void SingleTypeDBStrategy::addDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) {
    // A null record is skipped without recording an error.
    if (checkTableName(db) && record)
        record->insertWithDB(db, m_tableName);
}

void SingleTypeDBStrategy::updateDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) {
    if (!checkTableName(db) || !record)
        return;
    // Remove and insert land together or not at all.
    const bool inTransaction = db.beginTransaction();
    record->updateWithDB(db, m_tableName);
    if (inTransaction)
        db.commit();
}

void SingleTypeDBStrategy::removeDataWithDB(ZQDatabase& db, const ZQDatabaseRecordPtr& record) {
    if (checkTableName(db) && record)
        record->removeWithDB(db, m_tableName);
}

qint64 SingleTypeDBStrategy::dropOldestWithDB(ZQDatabase& db, qint64 keep) {
    if (!checkTableName(db))
        return 0;
    // Rows get increasing row ids, so the span of ids bounds the count: only
    // when it exceeds the cap are the rows counted (a count reads them all).
    qint64 span = 0;
    db.executeQuery(QStringLiteral("select max(rowid) - min(rowid) + 1 as span from %1").arg(m_tableName), {},
                    [&](const ZQResultSet& row) {
                        span = row.longLongIntForColumn(QStringLiteral("span"));
                        return false;
                    });
    // With a cap of 100, ids 5 to 104 span 100 and the count is skipped. Ids 1 to 150 with 60 of
    // them removed in between span 150, but the count gives 90 and nothing is dropped.
    if (span <= keep)
        return 0;
    const qint64 excess = dataCountWithDb(db) - keep;
    if (excess <= 0)
        return 0;
    // The lowest row ids are the oldest rows. With 103 rows and a cap of 100, excess is 3 and the
    // three lowest go.
    db.executeUpdate(
        QStringLiteral("delete from %1 where rowid in (select rowid from %1 order by rowid limit ?)")
            .arg(m_tableName),
        {excess});
    // changes() tells of the last completed change, so after a failed delete it could give the
    // number of an earlier statement.
    return db.lastError().isSuccess() ? db.changes() : 0;
}
