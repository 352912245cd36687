/*
 * Checks how opening the database chooses its file and what becomes of earlier ones. The file name
 * carries a version, and the settings remember the version used last; when the two differ, the
 * file named by the stored version is removed and the new version stored. The tests prepare
 * settings and files before calling open(), since the decision is made there, then look at the
 * folder, the settings and the rows. The remaining tests cover table names and the shared
 * instance.
 */
#include "DatabaseTestSupport.h"
#include "TestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using TestSupport::waitFor;

TEST(DatabaseManager, VersionDecidesWhichFileIsKept) {
    struct Case {
        const char* name;
        QVariant storedVersion;
        QStringList filesBefore;
        QStringList filesAfter;
    };
    // With no stored version, nothing points to the old file and it stays beside the new one. A
    // stored "1.0.0" names the old file, which is deleted, while a stored "1.1.0" names the
    // current file, which is kept.
    const QList<Case> cases = {
        {"first launch", QVariant(), {"MyDatabase-1.0.0.db"}, {"MyDatabase-1.0.0.db", "MyDatabase-1.1.0.db"}},
        {"older version", "1.0.0", {"MyDatabase-1.0.0.db"}, {"MyDatabase-1.1.0.db"}},
        {"same version", "1.1.0", {"MyDatabase-1.1.0.db"}, {"MyDatabase-1.1.0.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseFixture fixture;
        // The fixture only computes this path, and the files below cannot be created until the
        // folder exists.
        QDir().mkpath(fixture.folder());
        // An invalid variant stands for a missing key, so nothing is stored, not even an empty
        // value.
        if (c.storedVersion.isValid())
            fixture.settings.setValue(ZQUserDefaultsKeys::DatabaseVersion, c.storedVersion);
        for (const QString& file : c.filesBefore) {
            QFile f(fixture.filePath(file));
            // Opening for writing creates an empty file, which SQLite accepts as an empty
            // database.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        DatabaseManager& manager = fixture.open();

        EXPECT_EQ(manager.databasePath(), fixture.filePath(QStringLiteral("MyDatabase-1.1.0.db")));
        EXPECT_EQ(fixture.settings.value(ZQUserDefaultsKeys::DatabaseVersion).toString(), "1.1.0");
        // The list is sorted by name, so filesAfter has to be in that order too; the filter leaves
        // out journal files.
        EXPECT_EQ(QDir(fixture.folder()).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name),
                  c.filesAfter);
    }
}

TEST(DatabaseManager, StoredVersionNeverDeletesAFileOutsideItsFolder) {
    DatabaseFixture fixture;
    // This folder makes the path below resolvable: "data/MyDatabase-x/../../victim.db" goes back
    // up through "data" and ends at victim.db beside it.
    QDir().mkpath(fixture.filePath("MyDatabase-x"));
    QFile victim(fixture.dir.filePath("victim.db"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    fixture.settings.setValue(ZQUserDefaultsKeys::DatabaseVersion, "x/../../victim");

    EXPECT_EQ(fixture.open().databasePath(), fixture.filePath("MyDatabase-1.1.0.db"));
    // exists() asks the file system again, so it reflects what open() did.
    EXPECT_TRUE(victim.exists());
}

TEST(DatabaseManager, VersionChangeDiscardsEveryTableWhileSameVersionKeepsRows) {
    DatabaseFixture fixture;
    fixture.open();
    auto helper = fixture.notes();
    WriteResult added;
    helper->asyncAddData(note("a"), into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    fixture.manager.reset();

    // Reopening at the same version: a second helper's create statement fails
    // silently on the existing table and the old rows are read.
    fixture.open();
    EXPECT_EQ(noteIds(readAll(fixture.notes())), QStringList{"a"});
    fixture.manager.reset();

    // The stored version and the file name change together, so the next open sees a complete
    // earlier database with real rows in it, not just a leftover name.
    fixture.settings.setValue(ZQUserDefaultsKeys::DatabaseVersion, "1.1.0-beta");
    QFile::rename(fixture.filePath("MyDatabase-1.1.0.db"), fixture.filePath("MyDatabase-1.1.0-beta.db"));
    fixture.open();
    EXPECT_FALSE(QFile::exists(fixture.filePath("MyDatabase-1.1.0-beta.db")));
    // The table was created anew in the current file, and no row was carried over.
    EXPECT_TRUE(readAll(fixture.notes()).isEmpty());
}

// An empty stored version names an earlier file, "MyDatabase-.db"; the
// current file and its rows stay.
TEST(DatabaseManager, StoredEmptyVersionKeepsTheCurrentFile) {
    DatabaseFixture fixture;
    fixture.open();
    WriteResult added;
    // The helper is a temporary that is gone after this statement; the pending write completes all
    // the same.
    fixture.notes()->asyncAddData(note("a"), into(added));
    ASSERT_TRUE(waitFor([&] { return added.done; }));
    fixture.manager.reset();

    // Unlike on a first launch the key is present here, with an empty value, so there is an
    // earlier file to remove.
    fixture.settings.setValue(ZQUserDefaultsKeys::DatabaseVersion, QString());
    fixture.settings.sync();
    QFile earlier(fixture.filePath("MyDatabase-.db"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    EXPECT_EQ(fixture.open().databasePath(), fixture.filePath("MyDatabase-1.1.0.db"));
    EXPECT_EQ(noteIds(readAll(fixture.notes())), QStringList{"a"});
    EXPECT_FALSE(earlier.exists());
    EXPECT_EQ(fixture.settings.value(ZQUserDefaultsKeys::DatabaseVersion).toString(), "1.1.0");
}

TEST(DatabaseManager, TableNamesOfTheQosCacheAndWebCache) {
    EXPECT_EQ(DatabaseManager::qosTableName(0), "QosCacheFor0tb");
    EXPECT_EQ(DatabaseManager::qosTableName(12345), "QosCacheFor12345tb");

    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto qos = manager.getDBHelperForQos(12345, ZQDatabaseRecordType::of<NoteRecord>());
    auto web = manager.getDBHelperForWebCache();
    EXPECT_EQ(qos->dataStrategy().tableName(), "QosCacheFor12345tb");
    // No row has been written: asking for the helper is enough to create its table.
    EXPECT_TRUE(tableExists(*manager.databaseQueue(), "QosCacheFor12345tb"));
    EXPECT_TRUE(tableExists(*manager.databaseQueue(), "WebCacheForMathTB"));
}

TEST(DatabaseManager, SharedInstanceKeepsItsFileInTheApplicationDataFolder) {
    QSettings defaults;
    DatabaseManager manager(DatabaseManager::standardDirectory(), defaults);
    // Makes this manager the shared instance. It is declared after the manager and so destroyed
    // before it.
    ZQSharedObject<DatabaseManager>::Installation installed(manager);
    EXPECT_EQ(&manager, &DatabaseManager::sharedInstance());
    EXPECT_EQ(manager.databasePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                          .filePath("MyDatabase-1.1.0.db"));
    EXPECT_TRUE(manager.databaseQueue()->isOpen());
    // A separate QSettings object for the same application sees the new version, so it was not
    // kept in the manager alone.
    EXPECT_EQ(QSettings().value(ZQUserDefaultsKeys::DatabaseVersion).toString(), "1.1.0");
}
