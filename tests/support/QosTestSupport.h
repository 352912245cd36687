/*
 * Sets up what a QoS manager needs and gives tests ways to make managers, fail their sending and
 * read what they stored. SetUp() starts the platform first, takes the settings overrides from it
 * and makes the environment while they are in force. All managers of one test share the database,
 * the collector and the monitor, so a second manager works on the rows that the first one left.
 */
#pragma once

#include "LocalPlatform.h"
#include "QosCollector.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabase.h"
#include "network/database/ZQDatabaseQueue.h"
#include "network/qos/ZQQoSManager.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosRecorder.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A logged-in student in a classroom, a local collector, a database of its
// own and a fake network; managers made here send without pauses.
class QosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env = std::make_unique<ZQTestEnvironment>();
        login(4242, ZQUserManager::Student);
        setClassroomId(QStringLiteral("room-77"));
    }

    void login(quint64 userId, ZQUserManager::UserType type) { env->login(userId, type); }
    void setClassroomId(const QString& id) { env->qosContext.setClassroomId(id); }
    const ZQQosContext& context() const { return env->qosContext; }

    // Opened at first use and then kept, so storedIds() reads the same database that the managers
    // write to.
    DatabaseManager& database() {
        if (!databaseManager)
            databaseManager = std::make_unique<DatabaseManager>(folder.filePath("db"), dbSettings);
        return *databaseManager;
    }

    std::unique_ptr<ZQQoSManager> makeManager(ZQQoSManagerOptions options = {},
                                              ZQTimerSource& timers = ZQTimerSource::system()) {
        // A spacing equal to the default counts as not chosen and becomes 0, even if the test
        // passed it on purpose; another value, such as default + 1, is kept.
        if (options.batchSpacingMs == ZQQoSManagerOptions{}.batchSpacingMs)
            options.batchSpacingMs = 0;
        // The helper is tied to user 4242 whatever login() was called with, which matches the
        // table name in storedIds().
        auto manager = std::make_unique<ZQQoSManager>(
            env->sender, monitor, env->user, env->userDefaults,
            database().getDBHelperForQos(4242, ZQDatabaseRecordType::of<ZQSQosEvent>()), options, nullptr,
            timers);
        // Returns once loading is done, so a test does not race with it. A timeout is recorded as
        // a failure, but the manager is still returned.
        EXPECT_TRUE(TestSupport::waitFor([&] { return manager->isLoaded(); }));
        return manager;
    }

    // Rows of the QoS table, oldest first.
    QStringList storedIds() {
        QStringList ids;
        // sync() must finish before the return, since the block fills the local list by reference.
        database().databaseQueue()->sync([&](ZQDatabase& db) {
            db.executeQuery("select eventId from QosCacheFor4242tb order by rowid", {},
                            [&](const ZQResultSet& row) {
                                ids << row.stringForColumn("eventId");
                                return true;
                            });
        });
        return ids;
    }

    // Records one event while the collector fails; waits until its row is written.
    QString recordFailing(ZQQoSManager& manager, const ZQQosEventPtr& event) {
        // The earlier status is put back at the end, so a test that had set its own keeps it.
        const int before = collector.status;
        collector.status = 500;
        bool stored = false;
        // Connected before the event is recorded so that the signal cannot be missed. The |= keeps
        // a match when signals for other events follow, and the later disconnect matters because
        // the lambda refers to locals.
        auto connection = QObject::connect(&manager, &ZQQoSManager::eventStored,
                                           [&](const QString& id) { stored |= id == event->eventId; });
        manager.recordEvent(event);
        EXPECT_TRUE(TestSupport::waitFor([&] { return stored; }));
        QObject::disconnect(connection);
        collector.status = before;
        return event->eventId;
    }

    // The order of the members matters: the collector is built from the platform, and dbSettings
    // from the folder's path. As destruction runs backwards, the database manager goes before its
    // settings and folder.
    LocalPlatform platform;
    QosCollector collector{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    QTemporaryDir folder;
    QSettings dbSettings{folder.filePath("settings.ini"), QSettings::IniFormat};
    std::unique_ptr<DatabaseManager> databaseManager;
    FakeReachabilityMonitor monitor;
};
