#pragma once

#include <QList>
#include <QString>
#include <memory>

class ZQDatabase;

// The record-level storage hooks of a row's type. The defaults store nothing
// and answer no, so a type only overrides what its table needs. A record handed
// to a table helper is read on the database thread: do not change it afterwards.
class ZQDatabaseRecord {
public:
    virtual ~ZQDatabaseRecord() = default;

    virtual bool insertWithDB(ZQDatabase& db, const QString& tableName) const;
    virtual bool removeWithDB(ZQDatabase& db, const QString& tableName) const;
    // Replaces the stored row by removing it, then inserting it again.
    virtual bool updateWithDB(ZQDatabase& db, const QString& tableName) const;
};

using ZQDatabaseRecordPtr = std::shared_ptr<const ZQDatabaseRecord>;
using ZQDatabaseRecordList = QList<ZQDatabaseRecordPtr>;
