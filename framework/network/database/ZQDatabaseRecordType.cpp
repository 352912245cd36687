/*
 * Supplies the empty answers used for each storage hook that a record type leaves out.
 */
#include "ZQDatabaseRecordType.h"

QString ZQDatabaseRecordType::getCreateTableSqlWithName(const QString&) const {
    return {};
}

QString ZQDatabaseRecordType::getSimpleSearchWithName(const QString&) const {
    return {};
}

ZQDatabaseRecordPtr ZQDatabaseRecordType::fromResultSet(const ZQResultSet&) const {
    return nullptr;
}
