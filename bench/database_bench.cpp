// Insert throughput of the table helper (each insert queued on the database
// thread, its completion delivered on the main thread) beside a plain sqlite3
// loop doing the same inserts into the same kind of file, in the same run.
//
//   database_bench [records] [rounds]
//
// Two shapes: one insert per operation (how failed records are cached, one
// commit each) and one list per operation (one transaction). Rates are the
// median of the rounds.

#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabase.h"
#include "network/database/ZQDatabaseQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

// A record shaped like a cached QoS record: an id and a few hundred bytes.
struct BenchRecord : ZQDatabaseRecord {
    QString eventId;
    QByteArray data;

    bool insertWithDB(ZQDatabase& db, const QString& table) const override {
        return db.executeUpdate(QStringLiteral("insert into %1 (eventId, data) values (?,?)").arg(table),
                                {eventId, data});
    }
    static QString getCreateTableSqlWithName(const QString& table) {
        return QStringLiteral("create table %1 (eventId text primary key, data BLOB)").arg(table);
    }
};

QList<std::shared_ptr<BenchRecord>> makeRecords(int count) {
    QList<std::shared_ptr<BenchRecord>> records;
    const QByteArray payload = QByteArray(R"({"event":"CLASSROOM","sub_event":"ENTER_ROOM","user_id":12345,)"
                                          R"("classroom_id":"987654321","device":"Latitude 7490 Debian 12",)"
                                          R"("tandeo_app_version":"1.0.0","client_type":"Mac","extra":{}})")
                                   .repeated(2);
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<BenchRecord>();
        record->eventId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record->data = payload;
        records << record;
    }
    return records;
}

using Records = QList<std::shared_ptr<BenchRecord>>;

// The same inserts with sqlite3 alone: one prepared statement, bound values.
class PlainLoop {
public:
    explicit PlainLoop(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_exec(m_db, "create table BenchTB (eventId text primary key, data BLOB)", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v2(m_db, "insert into BenchTB (eventId, data) values (?,?)", -1, &m_insert, nullptr);
    }
    ~PlainLoop() {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    // Seconds taken.
    double insert(const Records& records, bool oneTransaction) {
        QElapsedTimer timer;
        timer.start();
        if (oneTransaction)
            sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& record : records) {
            const QByteArray id = record->eventId.toUtf8();
            sqlite3_bind_text(m_insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(m_insert, 2, record->data.constData(), int(record->data.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(m_insert) != SQLITE_DONE)
                std::fprintf(stderr, "plain insert failed: %s\n", sqlite3_errmsg(m_db));
            sqlite3_reset(m_insert);
        }
        if (oneTransaction)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return double(timer.nsecsElapsed()) / 1e9;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

// The same inserts handed to a table helper, timed until the last completion
// has reached the main thread.
class ThroughQueue {
public:
    explicit ThroughQueue(const QString& folder)
        : m_settings(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat)
        , m_manager(folder, m_settings)
        , m_helper(
              m_manager.helperForTable(QStringLiteral("BenchTB"), ZQDatabaseRecordType::of<BenchRecord>())) {}

    double insert(const Records& records, bool oneList) {
        int completed = 0;
        int failed = 0;
        const int expected = oneList ? 1 : int(records.size());
        auto done = [&](bool success, const ZQDatabaseError&) {
            ++completed;
            failed += success ? 0 : 1;
        };
        QElapsedTimer timer;
        timer.start();
        if (oneList) {
            m_helper->asyncAddMoreData(ZQDatabaseRecordList(records.cbegin(), records.cend()), done);
        } else {
            for (const auto& record : records)
                m_helper->asyncAddData(record, done);
        }
        while (completed < expected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (failed)
            std::fprintf(stderr, "%d queued inserts failed\n", failed);
        return double(timer.nsecsElapsed()) / 1e9;
    }

private:
    QSettings m_settings;
    DatabaseManager m_manager;
    std::shared_ptr<DataBaseHelper> m_helper;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString base = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    std::printf("%d records per run, %d rounds, SQLite %s\n", count, rounds, sqlite3_libversion());
    std::fflush(stdout);
    // The two sides take turns chunk by chunk, so that a disk shared with
    // other work slows both alike.
    constexpr int chunks = 10;
    for (const bool batched : {false, true}) {
        QList<double> plainRates, queueRates;
        for (int round = 0; round < rounds; ++round) {
            const Records records = makeRecords(count);
            QTemporaryDir plainDir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/db-bench-XXXXXX")
                                                  : base + QStringLiteral("/db-bench-XXXXXX"));
            QTemporaryDir queueDir(plainDir.path() + QStringLiteral("-queue"));
            PlainLoop plain(plainDir.filePath(QStringLiteral("plain.db")));
            ThroughQueue queue(queueDir.path());
            double plainSeconds = 0, queueSeconds = 0;
            for (int chunk = 0; chunk < chunks; ++chunk) {
                const qsizetype from = count * chunk / chunks;
                const Records part = records.mid(from, count * (chunk + 1) / chunks - from);
                if (chunk % 2 == 0) {
                    plainSeconds += plain.insert(part, batched);
                    queueSeconds += queue.insert(part, batched);
                } else {
                    queueSeconds += queue.insert(part, batched);
                    plainSeconds += plain.insert(part, batched);
                }
            }
            plainRates << count / plainSeconds;
            queueRates << count / queueSeconds;
        }
        const double plain = median(plainRates);
        const double queued = median(queueRates);
        std::printf("%-28s plain sqlite3 %10.0f rows/s   our queue %10.0f rows/s   ratio %.2f\n",
                    batched ? "one list per operation:" : "one insert per operation:", plain, queued,
                    queued / plain);
        std::fflush(stdout);
    }
    return 0;
}
