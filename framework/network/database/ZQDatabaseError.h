#pragma once

#include <QString>

// The outcome of a database operation: SQLite's result code of the statement
// that decided it (0 for success) and SQLite's message, or one of the codes of
// our own below. Callers judge success by the code alone.
struct ZQDatabaseError {
    static constexpr const char* Domain = "DatabaseErrorDomain";
    // The table's strategy does not offer the single-record operation.
    static constexpr int UnsupportedCode = -1;
    // A read that a later read or cancelReadData made stale.
    static constexpr int CancelCode = -999;

    int code = 0;
    QString message;

    bool isSuccess() const { return code == 0; }
    QString domain() const { return QString::fromLatin1(Domain); }
};
