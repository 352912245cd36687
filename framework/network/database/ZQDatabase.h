#pragma once

#include "ZQDatabaseError.h"
#include "ZQResultSet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite file. Every value reaches SQL as a bound parameter; only
// the statement text (ours) is compiled. Not thread-safe: it is only ever used
// by the database queue's thread or by a caller holding the queue.
class ZQDatabase {
public:
    using RowHandler = std::function<bool(const ZQResultSet& row)>;

    explicit ZQDatabase(QString path);
    ~ZQDatabase();
    ZQDatabase(const ZQDatabase&) = delete;
    ZQDatabase& operator=(const ZQDatabase&) = delete;

    // Opens the file, creating it when it does not exist.
    bool open();
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_handle; }

    // Runs one statement that returns no rows.
    bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
    // Runs one query; the handler sees each row and stops the walk by returning false.
    bool executeQuery(const QString& sql, const QVariantList& arguments, const RowHandler& row);

    bool beginTransaction();
    bool commit();
    bool rollback();

    // The result of the last statement (code 0 when it succeeded).
    ZQDatabaseError lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastError.code; }
    // Records a failure that no statement produced (a refused table name).
    void setError(int code, const QString& message);

    // An operation of several statements reports its first failure, not merely
    // the result of its last statement.
    void beginOperation();
    ZQDatabaseError operationResult() const;

    qint64 changes() const;

private:
    sqlite3_stmt* statementFor(const QString& sql, bool* cached);
    void release(sqlite3_stmt* statement, bool cached);
    bool bind(sqlite3_stmt* statement, const QVariantList& arguments);
    bool run(const QString& sql, const QVariantList& arguments, const RowHandler* row);
    void recordResult(int code);

    QString m_path;
    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
    QSet<sqlite3_stmt*> m_busy;
    ZQDatabaseError m_lastError;
    ZQDatabaseError m_firstFailure;
};
