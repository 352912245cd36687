// Insert throughput of the table helper (each insert queued on the database
// thread, its completion delivered on the main thread) beside a plain sqlite3
// loop doing the same inserts into the same kind of file, in the same run.
//
//   database_bench [records] [rounds]
//
// Two shapes: one insert per operation (how failed records are cached, one
// commit each) and one list per operation (one transaction).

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

double plainLoop(const QString& path, const QList<std::shared_ptr<BenchRecord>>& records,
                 bool oneTransaction) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "create table BenchTB (eventId text primary key, data BLOB)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into BenchTB (eventId, data) values (?,?)", -1, &insert, nullptr);
    QElapsedTimer timer;
    timer.start();
    if (oneTransaction)
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& record : records) {
        const QByteArray id = record->eventId.toUtf8();
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, record->data.constData(), int(record->data.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "plain insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    if (oneTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return double(records.size()) / seconds;
}

double throughQueue(const QString& folder, const QList<std::shared_ptr<BenchRecord>>& records, bool oneList) {
    QSettings settings(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    DatabaseManager manager(folder, settings);
    auto helper = manager.helperForTable(QStringLiteral("BenchTB"), ZQDatabaseRecordType::of<BenchRecord>());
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
        helper->asyncAddMoreData(ZQDatabaseRecordList(records.cbegin(), records.cend()), done);
    } else {
        for (const auto& record : records)
            helper->asyncAddData(record, done);
    }
    // Counted until the last completion has reached the main thread.
    while (completed < expected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failed)
        std::fprintf(stderr, "%d queued inserts failed\n", failed);
    return double(records.size()) / seconds;
}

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
    for (const bool batched : {false, true}) {
        QList<double> plainRates, queueRates;
        for (int round = 0; round < rounds; ++round) {
            const QList<std::shared_ptr<BenchRecord>> records = makeRecords(count);
            QTemporaryDir plainDir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/db-bench-XXXXXX")
                                                  : base + QStringLiteral("/db-bench-XXXXXX"));
            QTemporaryDir queueDir(plainDir.path() + QStringLiteral("-queue"));
            // Alternate which goes first, so neither always meets a cold cache.
            if (round % 2 == 0) {
                plainRates << plainLoop(plainDir.filePath(QStringLiteral("plain.db")), records, batched);
                queueRates << throughQueue(queueDir.path(), records, batched);
            } else {
                queueRates << throughQueue(queueDir.path(), records, batched);
                plainRates << plainLoop(plainDir.filePath(QStringLiteral("plain.db")), records, batched);
            }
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
