/*
 * Sets up what a QoS manager needs to run in a test and takes it down again. SetUp starts the
 * platform, applies its settings and logs in user 4242; makeManager then joins the fixture's
 * sender, monitor and database into a loaded manager. Events travel from that manager to the
 * collector, or stay as rows that storedIds reads back.
 */
#pragma once

#include "FakeReachabilityMonitor.h"
#include "LocalPlatform.h"
#include "QosCollector.h"
#include "TestSupport.h"
#include "session/ZQUserManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabase.h"
#include "network/database/ZQDatabaseQueue.h"
#include "network/qos/ZQQoSManager.h"
#include "network/qos/ZQQosEvent.h"
#include "http/ZQRequestManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A logged-in student in a classroom, a local collector, a database of its
// own and a fake network; managers made here send without pauses.
class QosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        // Comes after start(), so the overrides are taken from a platform that is already running.
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        login(4242, ZQUserManager::Student);
        ZQQosContext::setClassroomIdProvider([this] { return classroomId; });
    }
    void TearDown() override {
        // The provider captures this fixture and would be left with a dangling pointer once the
        // test ends.
        ZQQosContext::setClassroomIdProvider({});
        login(0, ZQUserManager::Student);
    }

    static void login(quint64 userId, int type) {
        ZQUserManager::sharedManager().setUserId(userId);
        ZQUserManager::sharedManager().setUserType(type);
    }

    // Made on first use, so a test can still change dbSettings before then.
    DatabaseManager& database() {
        if (!databaseManager)
            databaseManager = std::make_unique<DatabaseManager>(folder.filePath("db"), dbSettings);
        return *databaseManager;
    }

    // The manager gets raw pointers to sender and monitor, so it must be destroyed before the
    // fixture. Both are overwritten even if the caller set them, while a database helper passed in
    // is kept.
    std::unique_ptr<ZQQoSManager> makeManager(ZQQoSManagerOptions options = {}) {
        options.sender = &sender;
        options.monitor = &monitor;
        if (!options.qosDBHelper)
            options.qosDBHelper = database().getDBHelperForQos(4242, ZQDatabaseRecordType::of<ZQSQosEvent>());
        // A caller who passes the default spacing explicitly cannot be told apart from one who
        // left it alone, and gets 0 as well.
        if (options.batchSpacingMs == ZQQoSManagerOptions{}.batchSpacingMs)
            options.batchSpacingMs = 0;
        auto manager = std::make_unique<ZQQoSManager>(options);
        EXPECT_TRUE(TestSupport::waitFor([&] { return manager->isLoaded(); }));
        return manager;
    }

    // Rows of the QoS table, oldest first.
    QStringList storedIds() {
        QStringList ids;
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
        const int before = collector.status;
        collector.status = 500;
        bool stored = false;
        // Connected before the event is recorded, or a quick store could be missed. The lambda
        // refers to the local flag, so it has to be disconnected before this method returns.
        auto connection = QObject::connect(&manager, &ZQQoSManager::eventStored,
                                           [&](const QString& id) { stored |= id == event->eventId; });
        manager.recordEvent(event);
        EXPECT_TRUE(TestSupport::waitFor([&] { return stored; }));
        QObject::disconnect(connection);
        collector.status = before;
        return event->eventId;
    }

    LocalPlatform platform;
    QosCollector collector{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QString classroomId = QStringLiteral("room-77");
    QTemporaryDir folder;
    QSettings dbSettings{folder.filePath("settings.ini"), QSettings::IniFormat};
    std::unique_ptr<DatabaseManager> databaseManager;
    ZQRequestManager sender;
    FakeReachabilityMonitor monitor;
};
