#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// The current row of a query, read by column name. Valid only inside the row
// callback that received it.
class ZQResultSet {
public:
    explicit ZQResultSet(sqlite3_stmt* statement);

    int columnCount() const;
    // -1 when the row has no such column.
    int columnIndex(const QString& name) const;
    bool columnIsNull(const QString& name) const;

    QVariant value(const QString& name) const;
    QByteArray dataForColumn(const QString& name) const;
    QString stringForColumn(const QString& name) const;
    qint64 longLongIntForColumn(const QString& name) const;
    double doubleForColumn(const QString& name) const;

private:
    sqlite3_stmt* m_statement;
    mutable QHash<QString, int> m_columns;
};
