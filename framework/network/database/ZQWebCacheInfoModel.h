#pragma once

#include "ZQDatabaseRecord.h"
#include "ZQResultSet.h"

#include <QByteArray>
#include <QString>
#include <memory>

// One row of the web-cache index: where a cached resource lies and until
// when it may stay. The row is kept whole in the "data" column; the key and
// expiry columns serve lookups and deletion.
class ZQWebCacheInfoModel : public ZQDatabaseRecord {
public:
    QString urlPathMd5Key;
    // Seconds since 1970 as the decimal text of a floating number.
    QString expireTime;
    QString filePath;
    qint64 hitNumber = 0;

    // The row's fields by name.
    QByteArray archivedData() const;
    // None when the bytes are not a row.
    static std::shared_ptr<ZQWebCacheInfoModel> unarchive(const QByteArray& data);

    bool insertWithDB(ZQDatabase& db, const QString& tableName) const override;
    bool removeWithDB(ZQDatabase& db, const QString& tableName) const override;

    static QString getCreateTableSqlWithName(const QString& tableName);
    static QString getSimpleSearchWithName(const QString& tableName);
    static ZQDatabaseRecordPtr fromResultSet(const ZQResultSet& row);
};
