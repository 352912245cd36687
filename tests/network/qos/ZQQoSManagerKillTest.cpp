#include "QosTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

// A process caching failed records is killed with SIGKILL mid-stream: every
// record whose row had been written is sent exactly once after the restart,
// and nothing is left in the table. The caching process is this same test
// program running the disabled case below.

namespace {

const char* kFolderVariable = "TANDEO_QOS_KILL_FOLDER";

class QosKill : public QosFixture {};

TEST_F(QosKill, DISABLED_CacheUntilKilled) {
    const QString dbFolder = qEnvironmentVariable(kFolderVariable);
    ASSERT_FALSE(dbFolder.isEmpty());
    QSettings childSettings(dbFolder + "/settings.ini", QSettings::IniFormat);
    databaseManager = std::make_unique<DatabaseManager>(dbFolder, childSettings);
    collector.status = 500;
    auto manager = makeManager();
    QObject::connect(manager.get(), &ZQQoSManager::eventStored, [](const QString& id) {
        std::printf("stored %s\n", qPrintable(id));
        std::fflush(stdout);
    });
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        for (int i = 0; i < 4; ++i)
            manager->recordEvent(ZQSQosEvent::initEventForApp(context(), "KILLED", {{"n", i}}));
    });
    pump.start(1);
    // Runs until the parent kills it.
    TestSupport::waitFor([] { return false; }, 60000);
}

TEST_F(QosKill, EveryStoredRecordIsSentOnceAfterSigkill) {
    const QString dbFolder = folder.filePath("db");
    QDir().mkpath(dbFolder);
    const QSet<QString> stored = TestSupport::runChildUntilKilled("QosKill.DISABLED_CacheUntilKilled",
                                                                  kFolderVariable, dbFolder, "stored ", 150);
    ASSERT_GE(stored.size(), 150);

    // The same folder and settings file as the killed process.
    QSettings reopenSettings(dbFolder + "/settings.ini", QSettings::IniFormat);
    databaseManager = std::make_unique<DatabaseManager>(dbFolder, reopenSettings);
    collector.status = 200;
    auto manager = makeManager();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return manager->cachedCount() == 0 && !manager->isBatchInFlight(); }, 60000));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());

    const QStringList sent = collector.acceptedIds();
    const QSet<QString> sentOnce(sent.cbegin(), sent.cend());
    EXPECT_EQ(sentOnce.size(), sent.size()) << "a record was sent twice";
    for (const QString& id : std::as_const(stored))
        EXPECT_TRUE(sentOnce.contains(id)) << id.toStdString();
}

// The record made while the program quits: the process may be ended the
// moment cacheEvent returns, here while the database queue is still busy with
// earlier work. The next start sends the record.
const char* kQuitFolderVariable = "TANDEO_QOS_QUIT_FOLDER";

TEST_F(QosKill, DISABLED_CacheOnQuitThenKilled) {
    const QString dbFolder = qEnvironmentVariable(kQuitFolderVariable);
    ASSERT_FALSE(dbFolder.isEmpty());
    QSettings childSettings(dbFolder + "/settings.ini", QSettings::IniFormat);
    databaseManager = std::make_unique<DatabaseManager>(dbFolder, childSettings);
    collector.status = 500;
    auto manager = makeManager();
    manager->qosDBHelper()->databaseQueue()->async(
        // Not a wait: the database queue is busy while the record is made.
        [](ZQDatabase&) { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
    const ZQQosEventPtr terminate = ZQSQosEvent::initEventForClassroom(context(), "USER_APP_TERMINATE");
    manager->cacheEvent(terminate->modelFormText());
    std::printf("cached %s\n", qPrintable(terminate->eventId));
    std::fflush(stdout);
    // Runs until the parent kills it.
    TestSupport::waitFor([] { return false; }, 60000);
}

TEST_F(QosKill, RecordCachedOnQuitIsSentAfterSigkillRightAfterReturn) {
    const QString dbFolder = folder.filePath("db");
    QDir().mkpath(dbFolder);
    const QSet<QString> cached = TestSupport::runChildUntilKilled(
        "QosKill.DISABLED_CacheOnQuitThenKilled", kQuitFolderVariable, dbFolder, "cached ", 1);
    ASSERT_EQ(cached.size(), 1);
    const QString id = *cached.cbegin();

    QSettings reopenSettings(dbFolder + "/settings.ini", QSettings::IniFormat);
    databaseManager = std::make_unique<DatabaseManager>(dbFolder, reopenSettings);
    auto manager = makeManager();
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.acceptedIds().contains(id); }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
}

} // namespace
