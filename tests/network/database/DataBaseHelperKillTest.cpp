#include "DatabaseTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

// A writer killed with SIGKILL mid-stream: every insert whose completion it
// had seen must be in the file when it is opened again, and the file must be
// sound. The writer is this same test program, running the disabled case
// below in a child process.

namespace {
const char* kFolderVariable = "TANDEO_DB_KILL_FOLDER";
}

TEST(DatabaseKillChild, DISABLED_WriteUntilKilled) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    QSettings settings(folder + "/settings.ini", QSettings::IniFormat);
    DatabaseManager manager(folder, settings);
    auto helper = manager.helperForTable("KilledTB", ZQDatabaseRecordType::of<NoteRecord>());
    helper->setRowLimit(1000000);
    int next = 0;
    std::function<void()> writeMore = [&] {
        // Keep several inserts in flight, so the kill lands between and inside them.
        for (int i = 0; i < 4; ++i) {
            const QString id = QStringLiteral("n%1").arg(next++);
            helper->asyncAddData(note(id), [id](bool success, const ZQDatabaseError&) {
                if (success) {
                    std::printf("done %s\n", qPrintable(id));
                    std::fflush(stdout);
                }
            });
        }
    };
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, writeMore);
    pump.start(1);
    // Runs until the parent kills it.
    TestSupport::waitFor([] { return false; }, 60000);
}

TEST(DatabaseKill, EveryCompletedInsertSurvivesSigkill) {
    DatabaseFixture fixture;
    QDir().mkpath(fixture.folder());
    const QSet<QString> completed = TestSupport::runChildUntilKilled("DatabaseKillChild.*", kFolderVariable,
                                                                     fixture.folder(), "done ", 150);
    ASSERT_GE(completed.size(), 150);

    fixture.open();
    QString integrity;
    fixture.manager->databaseQueue()->sync([&](ZQDatabase& db) {
        db.executeQuery("pragma integrity_check", {}, [&](const ZQResultSet& row) {
            integrity = row.value("integrity_check").toString();
            return false;
        });
    });
    EXPECT_EQ(integrity, "ok");
    auto helper = fixture.notes("KilledTB");
    ZQDatabaseRecordList rows;
    bool done = false;
    helper->asyncReadData([&](const ZQDatabaseRecordList& r, const ZQDatabaseError&) {
        rows = r;
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return done; }));
    const QStringList stored = noteIds(rows);
    const QSet<QString> storedSet(stored.cbegin(), stored.cend());
    EXPECT_EQ(storedSet.size(), stored.size());
    for (const QString& id : std::as_const(completed))
        EXPECT_TRUE(storedSet.contains(id)) << id.toStdString();
}
