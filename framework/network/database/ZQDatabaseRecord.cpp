/*
 * Fallback hooks that touch no table, plus an update that runs the type's own virtual remove and
 * insert in turn.
 */
#include "ZQDatabaseRecord.h"

bool ZQDatabaseRecord::insertWithDB(ZQDatabase&, const QString&) const {
    return false;
}

bool ZQDatabaseRecord::removeWithDB(ZQDatabase&, const QString&) const {
    return false;
}

bool ZQDatabaseRecord::updateWithDB(ZQDatabase& db, const QString& tableName) const {
    removeWithDB(db, tableName);
    insertWithDB(db, tableName);
    return false;
}
