/*
 * Provides what the database tests share: a two-column record type, a fixture with its own folder
 * and settings, and adapters that turn completions into values. A test calls open(), then notes()
 * for a helper, and passes into(result) to an operation; the completion fills the result, which
 * the test waits on. readAll and tableExists go through the same queue as the operations, so they
 * see the writes made before them.
 */
#pragma once

#include "TestSupport.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabase.h"
#include "network/database/ZQDatabaseQueue.h"
#include "platform/threading/ZQMainThread.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A small record type for the table tests: the text sits in its own column,
// so a test can see exactly what reached the file.
struct NoteRecord : ZQDatabaseRecord {
    NoteRecord(QString id, QString body)
        : noteId(std::move(id))
        , body(std::move(body)) {}

    QString noteId;
    QString body;

    // The table name is inserted into the text because SQL cannot bind an identifier; both values
    // are bound.
    bool insertWithDB(ZQDatabase& db, const QString& table) const override {
        return db.executeUpdate(QStringLiteral("insert into %1 (noteId, body) values (?,?)").arg(table),
                                {noteId, body});
    }
    // Matches the key only. Deleting a key that is not there affects no row and is no error in
    // SQL.
    bool removeWithDB(ZQDatabase& db, const QString& table) const override {
        return db.executeUpdate(QStringLiteral("delete from %1 where noteId = ?").arg(table), {noteId});
    }

    // The primary key is what makes a second insert of the same noteId fail with
    // SQLITE_CONSTRAINT.
    static QString getCreateTableSqlWithName(const QString& table) {
        return QStringLiteral("create table %1 (noteId text primary key, body text)").arg(table);
    }
    // Compares the whole body and ignores the id, so one search can find several records.
    static QString getSimpleSearchWithName(const QString& table) {
        return QStringLiteral("select * from %1 where body = ?").arg(table);
    }
    static ZQDatabaseRecordPtr fromResultSet(const ZQResultSet& row) {
        return std::make_shared<NoteRecord>(row.stringForColumn(QStringLiteral("noteId")),
                                            row.stringForColumn(QStringLiteral("body")));
    }
};

// A body left out is null and becomes, for "a", "body of a"; an empty but non-null body is kept as
// given.
inline ZQDatabaseRecordPtr note(const QString& id, const QString& body = QString()) {
    return std::make_shared<NoteRecord>(id, body.isNull() ? QStringLiteral("body of ") + id : body);
}

// The cast is unchecked, so the rows must come from a table of NoteRecord.
inline QStringList noteIds(const ZQDatabaseRecordList& rows) {
    QStringList ids;
    for (const ZQDatabaseRecordPtr& row : rows)
        ids << static_cast<const NoteRecord&>(*row).noteId;
    return ids;
}

// A database manager over a folder and a settings file of its own.
class DatabaseFixture {
public:
    DatabaseFixture()
        : settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {}

    // The new manager is built before the old one is released, so a test that wants the old one
    // gone first resets it. The returned reference ends with the next open() or reset.
    DatabaseManager& open() {
        manager = std::make_unique<DatabaseManager>(folder(), settings);
        return *manager;
    }
    // The database folder, inside the temporary folder so that a test can put
    // files beside it.
    QString folder() const { return dir.filePath(QStringLiteral("data")); }
    QString filePath(const QString& name) const { return QDir(folder()).filePath(name); }

    // Needs open() first, as manager is null until then.
    std::shared_ptr<DataBaseHelper> notes(const QString& table = QStringLiteral("NotesTB")) {
        return manager->helperForTable(table, ZQDatabaseRecordType::of<NoteRecord>());
    }

    // The order matters: settings takes its path from dir, and destruction runs backwards, so the
    // manager goes before its settings and the folder is removed last.
    QTemporaryDir dir;
    QSettings settings;
    std::unique_ptr<DatabaseManager> manager;
};

// What a helper's completion was called with, and whether on the main thread.
struct ReadResult {
    bool done = false;
    bool onMainThread = false;
    ZQDatabaseRecordList rows;
    ZQDatabaseError error;
};

inline DataBaseHelper::RowsCompletion into(ReadResult& result) {
    return [&result](const ZQDatabaseRecordList& rows, const ZQDatabaseError& error) {
        // The values are listed in the order of the fields, so adding or moving a field means
        // changing this line.
        result = {true, ZQMainThread::isMainThread(), rows, error};
    };
}

struct WriteResult {
    bool done = false;
    bool onMainThread = false;
    bool success = false;
    ZQDatabaseError error;
};

// The type of the result selects the overload. The result is captured by reference and must
// outlive the operation.
inline DataBaseHelper::WriteCompletion into(WriteResult& result) {
    return [&result](bool success, const ZQDatabaseError& error) {
        result = {true, ZQMainThread::isMainThread(), success, error};
    };
}

inline ZQDatabaseRecordList readAll(const std::shared_ptr<DataBaseHelper>& helper) {
    ReadResult result;
    helper->asyncReadData(into(result));
    // The ASSERT macros return without a value and cannot be used in a function that returns one.
    EXPECT_TRUE(TestSupport::waitFor([&] { return result.done; }));
    EXPECT_EQ(result.error.code, 0) << result.error.message.toStdString();
    return result.rows;
}

inline bool tableExists(ZQDatabaseQueue& queue, const QString& table) {
    bool exists = false;
    // sync() returns after the query has run, so the local flag can be captured by reference.
    queue.sync([&](ZQDatabase& db) {
        db.executeQuery(QStringLiteral("select name from sqlite_master where type = 'table' and name = ?"),
                        {table}, [&](const ZQResultSet&) {
                            exists = true;
                            return false;
                        });
    });
    return exists;
}
