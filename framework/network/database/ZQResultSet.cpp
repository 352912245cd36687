/*
 * Reads columns of the statement's current row by name, ignoring case. Each getter resolves the
 * name through columnIndex, whose map is filled on first use, then copies the value out of
 * SQLite's memory. A missing column reads like NULL: an empty or zero result.
 */
#include "ZQResultSet.h"

#include <sqlite3.h>

ZQResultSet::ZQResultSet(sqlite3_stmt* statement)
    : m_statement(statement) {}

int ZQResultSet::columnCount() const {
    return sqlite3_column_count(m_statement);
}

int ZQResultSet::columnIndex(const QString& name) const {
    if (m_columns.isEmpty()) {
        const int count = columnCount();
        for (int i = 0; i < count; ++i)
            m_columns.insert(QString::fromUtf8(sqlite3_column_name(m_statement, i)).toLower(), i);
    }
    // If two columns share a name, the later one wins, because its insert replaced the earlier
    // index.
    return m_columns.value(name.toLower(), -1);
}

bool ZQResultSet::columnIsNull(const QString& name) const {
    const int index = columnIndex(name);
    return index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

QVariant ZQResultSet::value(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    // The type is read before any getter runs, since SQLite leaves it undefined after a
    // conversion.
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, index);
    case SQLITE_TEXT:
        return stringForColumn(name);
    case SQLITE_BLOB:
        return dataForColumn(name);
    default:
        return {};
    }
}

QByteArray ZQResultSet::dataForColumn(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    const void* bytes = sqlite3_column_blob(m_statement, index);
    const int size = sqlite3_column_bytes(m_statement, index);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // as a null array.
    return bytes ? QByteArray(static_cast<const char*>(bytes), size) : QByteArray();
}

QString ZQResultSet::stringForColumn(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    // The text call comes first because it may convert the value, and the byte count must be that
    // of the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)) : QString();
}

qint64 ZQResultSet::longLongIntForColumn(const QString& name) const {
    const int index = columnIndex(name);
    // A stored 0, NULL and a missing column all give 0; columnIsNull separates the first from the
    // other two.
    return index < 0 ? 0 : sqlite3_column_int64(m_statement, index);
}

double ZQResultSet::doubleForColumn(const QString& name) const {
    const int index = columnIndex(name);
    return index < 0 ? 0.0 : sqlite3_column_double(m_statement, index);
}
