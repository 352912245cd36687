/*
 * Wraps one SQLite connection: it runs SQL with bound values, keeps compiled statements for reuse
 * and records errors. Updates and queries both go through run, which gets the statement, binds the
 * values, steps through the rows, records the result and releases the statement. Each statement
 * replaces the last error, while the first failure stays until beginOperation, so operationResult
 * can judge several calls as one. Calls must not overlap between threads, and open has to succeed
 * before any statement can run.
 */
#include "ZQDatabase.h"

#include "ZQDatabaseLog.h"

#include <sqlite3.h>

ZQDatabase::ZQDatabase(QString path)
    : m_path(std::move(path)) {}

ZQDatabase::~ZQDatabase() {
    close();
}

bool ZQDatabase::open() {
    if (m_handle)
        return true;
    // The queue serialises every use of the handle, so SQLite's own mutexes are not needed.
    const int code =
        sqlite3_open_v2(m_path.toUtf8().constData(), &m_handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually gives a handle even when opening fails. It holds the error message, so the
    // text is read first, and it must still be closed.
    if (code != SQLITE_OK) {
        setError(code, m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                : QString::fromUtf8(sqlite3_errstr(code)));
        qCWarning(lcDatabase) << "cannot open database" << m_path << m_lastError.message;
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        return false;
    }
    recordResult(SQLITE_OK);
    return true;
}

void ZQDatabase::close() {
    // sqlite3_close_v2 keeps a connection alive while it has unfinalized statements, so these go
    // first. Clearing the map then leaves no dead pointers for a later open.
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_handle) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
}

bool ZQDatabase::executeUpdate(const QString& sql, const QVariantList& arguments) {
    return run(sql, arguments, nullptr);
}

bool ZQDatabase::executeQuery(const QString& sql, const QVariantList& arguments, const RowHandler& row) {
    return run(sql, arguments, &row);
}

// True means that this call opened the transaction and its caller has to end it. False means that
// one was open already, or that BEGIN failed and left an error.
bool ZQDatabase::beginTransaction() {
    // Inside a transaction already, the statements simply join it.
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        return false;
    return executeUpdate(QStringLiteral("BEGIN"));
}

bool ZQDatabase::commit() {
    return executeUpdate(QStringLiteral("COMMIT"));
}

bool ZQDatabase::rollback() {
    return executeUpdate(QStringLiteral("ROLLBACK"));
}

void ZQDatabase::setError(int code, const QString& message) {
    m_lastError = {code, message};
    // If an insert fails with 19 and the COMMIT after it succeeds, the last error is 0 but the
    // first failure is still 19, and operationResult gives 19.
    if (code != 0 && m_firstFailure.isSuccess())
        m_firstFailure = m_lastError;
}

void ZQDatabase::beginOperation() {
    m_firstFailure = {};
}

ZQDatabaseError ZQDatabase::operationResult() const {
    return m_firstFailure.isSuccess() ? m_lastError : m_firstFailure;
}

qint64 ZQDatabase::changes() const {
    return m_handle ? sqlite3_changes64(m_handle) : 0;
}

// cached tells release what to do with the statement: true keeps it in the map for reuse, false
// has it finalized. Null means a compile error or text without a statement.
sqlite3_stmt* ZQDatabase::statementFor(const QString& sql, bool* cached) {
    sqlite3_stmt* statement = m_statements.value(sql);
    // A statement still stepping (a query whose row handler runs the same SQL)
    // cannot be reused; that nested use gets a statement of its own.
    *cached = statement && !m_busy.contains(statement);
    if (*cached)
        return statement;
    const QByteArray text = sql.toUtf8();
    statement = nullptr;
    const int code = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        recordResult(code);
        sqlite3_finalize(statement);
        return nullptr;
    }
    // A copy made for nested use stays out of the map, where it would displace the statement still
    // stepping and leave that one unfinalized on close.
    if (statement && !m_statements.contains(sql)) {
        m_statements.insert(sql, statement);
        *cached = true;
    }
    return statement;
}

void ZQDatabase::release(sqlite3_stmt* statement, bool cached) {
    m_busy.remove(statement);
    if (cached) {
        // A reset ends the statement's hold on the database but keeps its bound values, so they
        // are cleared separately and cannot carry over into the next use.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        sqlite3_finalize(statement);
    }
}

bool ZQDatabase::bind(sqlite3_stmt* statement, const QVariantList& arguments) {
    const int expected = sqlite3_bind_parameter_count(statement);
    // SQLite treats an unbound parameter as NULL, so a list that is too short would run with
    // missing values. Two placeholders and one value are refused here.
    if (expected != arguments.size()) {
        setError(SQLITE_RANGE,
                 QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(arguments.size()));
        return false;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& value = arguments.at(i);
        // SQLite numbers parameters from 1, the list from 0.
        const int position = i + 1;
        int code = SQLITE_OK;
        // A null variant is bound as NULL whatever type it carries.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            code = sqlite3_bind_null(statement, position);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // SQLite integers are signed 64-bit values, so all integer kinds take this path, and
            // true is stored as 1.
            code = sqlite3_bind_int64(statement, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            code = sqlite3_bind_double(statement, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // An empty blob is still a value, not NULL.
            code = bytes.isEmpty() ? sqlite3_bind_zeroblob(statement, position, 0)
                                   : sqlite3_bind_blob64(statement, position, bytes.constData(),
                                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is stored as its text form. The bytes are gone before the statement
            // is stepped, so SQLITE_TRANSIENT makes SQLite take its own copy.
            const QByteArray text = value.toString().toUtf8();
            code = sqlite3_bind_text64(statement, position, text.constData(), sqlite3_uint64(text.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (code != SQLITE_OK) {
            recordResult(code);
            return false;
        }
    }
    return true;
}

bool ZQDatabase::run(const QString& sql, const QVariantList& arguments, const RowHandler* row) {
    if (!m_handle) {
        setError(SQLITE_MISUSE, QStringLiteral("database is not open"));
        return false;
    }
    // Resets the last error first, so that text without a statement reports success and not the
    // outcome of an earlier call.
    recordResult(SQLITE_OK);
    bool cached = false;
    sqlite3_stmt* statement = statementFor(sql, &cached);
    // A failed compile has recorded its error; text with no statement in it
    // (only blanks or comments) does nothing and succeeds.
    if (!statement)
        return m_lastError.isSuccess();
    // Marked before the first step, so that a row handler running the same SQL gets a separate
    // statement.
    m_busy.insert(statement);
    if (!bind(statement, arguments)) {
        release(statement, cached);
        return false;
    }
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        // A handler that returns false has seen enough, which counts as success. Without a
        // handler, rows are stepped over until the statement is done.
        if (row && !(*row)(ZQResultSet(statement))) {
            code = SQLITE_DONE;
            break;
        }
    }
    // Recorded before release, because sqlite3_errmsg describes the latest call on the connection
    // and resetting could change it. A failure inside a row handler may be replaced here as the
    // last error but stays as the first failure.
    recordResult(code == SQLITE_DONE ? SQLITE_OK : code);
    release(statement, cached);
    return m_lastError.isSuccess();
}

void ZQDatabase::recordResult(int code) {
    if (code == SQLITE_OK) {
        m_lastError = {0, QString::fromUtf8(sqlite3_errstr(SQLITE_OK))};
        return;
    }
    // The low byte of an extended code is its primary code: 2067, a unique constraint, becomes 19,
    // the general constraint error.
    const int primary = code & 0xff;
    setError(primary, m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                               : QString::fromUtf8(sqlite3_errstr(code)));
}
