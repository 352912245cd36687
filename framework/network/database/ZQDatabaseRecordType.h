#pragma once

#include "ZQDatabaseRecord.h"
#include "ZQResultSet.h"

#include <QString>
#include <memory>

// The type-level storage hooks of a table's rows: the statements that make
// and search the table, and the decoding of one row. The defaults have no
// statement and decode nothing. The table name given is one the strategy has
// already checked to be a plain identifier.
class ZQDatabaseRecordType {
public:
    virtual ~ZQDatabaseRecordType() = default;

    virtual QString getCreateTableSqlWithName(const QString& tableName) const;
    // A statement with one "?" that the search text fills.
    virtual QString getSimpleSearchWithName(const QString& tableName) const;
    // A row that cannot be rebuilt gives none and is left out.
    virtual ZQDatabaseRecordPtr fromResultSet(const ZQResultSet& row) const;

    // The hooks of a record class T given as its static functions of the same
    // names; those it lacks keep the defaults.
    template <class T> static std::shared_ptr<const ZQDatabaseRecordType> of();
};

template <class T> class ZQDatabaseRecordTypeOf final : public ZQDatabaseRecordType {
public:
    QString getCreateTableSqlWithName(const QString& tableName) const override {
        if constexpr (requires { T::getCreateTableSqlWithName(tableName); })
            return T::getCreateTableSqlWithName(tableName);
        else
            return ZQDatabaseRecordType::getCreateTableSqlWithName(tableName);
    }
    QString getSimpleSearchWithName(const QString& tableName) const override {
        if constexpr (requires { T::getSimpleSearchWithName(tableName); })
            return T::getSimpleSearchWithName(tableName);
        else
            return ZQDatabaseRecordType::getSimpleSearchWithName(tableName);
    }
    ZQDatabaseRecordPtr fromResultSet(const ZQResultSet& row) const override {
        if constexpr (requires { T::fromResultSet(row); })
            return T::fromResultSet(row);
        else
            return ZQDatabaseRecordType::fromResultSet(row);
    }
};

template <class T> std::shared_ptr<const ZQDatabaseRecordType> ZQDatabaseRecordType::of() {
    static const auto type = std::make_shared<const ZQDatabaseRecordTypeOf<T>>();
    return type;
}
