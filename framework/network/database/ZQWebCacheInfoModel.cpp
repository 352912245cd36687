/*
 * Stores one web-cache entry as compact JSON in the data column, with the key and expiry repeated
 * in columns of their own. Reading goes back through the JSON alone, so the column copies never
 * reach the rebuilt model. Updates use the inherited remove-then-insert, which the primary key
 * makes necessary.
 */
#include "ZQWebCacheInfoModel.h"

#include "ZQDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ZQWebCacheInfoModel::archivedData() const {
    const QJsonObject fields{{QStringLiteral("urlPathMd5Key"), urlPathMd5Key},
                             {QStringLiteral("expireTime"), expireTime},
                             {QStringLiteral("filePath"), filePath},
                             {QStringLiteral("hitNumber"), hitNumber}};
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

std::shared_ptr<ZQWebCacheInfoModel> ZQWebCacheInfoModel::unarchive(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject fields = document.object();
    // Only the key is mandatory; other absent fields become empty text or 0.
    if (!fields.value(QStringLiteral("urlPathMd5Key")).isString())
        return nullptr;
    auto model = std::make_shared<ZQWebCacheInfoModel>();
    model->urlPathMd5Key = fields.value(QStringLiteral("urlPathMd5Key")).toString();
    model->expireTime = fields.value(QStringLiteral("expireTime")).toString();
    model->filePath = fields.value(QStringLiteral("filePath")).toString();
    model->hitNumber = fields.value(QStringLiteral("hitNumber")).toInteger();
    return model;
}

bool ZQWebCacheInfoModel::insertWithDB(ZQDatabase& db, const QString& tableName) const {
    // The table name is spliced in because SQL cannot bind identifiers. A key already present
    // makes the insert fail.
    return db.executeUpdate(
        QStringLiteral("insert into %1 (urlPathMd5Key,expireTime,data) values (?,?,?)").arg(tableName),
        {urlPathMd5Key, expireTime, archivedData()});
}

bool ZQWebCacheInfoModel::removeWithDB(ZQDatabase& db, const QString& tableName) const {
    return db.executeUpdate(QStringLiteral("delete from %1 where urlPathMd5Key = ?").arg(tableName),
                            {urlPathMd5Key});
}

QString ZQWebCacheInfoModel::getCreateTableSqlWithName(const QString& tableName) {
    // INTEGER affinity turns numeric expiry text into a number, so "1700000000.0" is stored as
    // 1700000000, while the JSON keeps the original text. The statement fails if the table already
    // exists.
    return QStringLiteral("create table %1 (urlPathMd5Key text primary key, expireTime INTEGER, data BLOB)")
        .arg(tableName);
}

QString ZQWebCacheInfoModel::getSimpleSearchWithName(const QString& tableName) {
    return QStringLiteral("select * from %1 where urlPathMd5Key = ?").arg(tableName);
}

ZQDatabaseRecordPtr ZQWebCacheInfoModel::fromResultSet(const ZQResultSet& row) {
    // A NULL or missing data column yields empty bytes, which do not parse, so the row gives null.
    return unarchive(row.dataForColumn(QStringLiteral("data")));
}
