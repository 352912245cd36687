// Failed QoS records cached and then drained in batches against the local
// collector, in records per second.
//
//   qos_cache_bench [records]
//
// Caching: every record is sent once, refused by the collector (HTTP 500),
// and written to the cache table through the database queue. Draining: the
// network is reported reachable and the cache is sent in batches of ten with
// no pause between batches, until the table is empty.

#include "BenchSupport.h"
#include "LocalPlatform.h"
#include "QosCollector.h"
#include "http/ZQRequestManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabaseQueue.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQLocationManager.h"
#include "network/qos/ZQQoSManager.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "session/ZQUserManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Times the two halves of the failure path for one QoS manager: storing records the collector
// refuses, then sending them once it accepts. Control passes through spinUntil, whose conditions
// both feed the manager and decide when a phase is over. Switching the collector's status and then
// reporting the network through this hand-driven monitor turns the first phase into the second.
// The exit code is 0 only when the collector accepted exactly as many records as were asked for.
class StillMonitor : public ZQReachabilityMonitor {
public:
    Status status() const override { return m_status; }
    void startMonitoring() override {}
    // The status is stored before the signal goes out, so a slot that calls status() already reads
    // the new value.
    void report(Status status) {
        m_status = status;
        Q_EMIT statusChanged(status);
    }

private:
    Status m_status = NotDetermined;
};

// A logged-in teacher in a classroom, on the local clock.
class BenchContext : public ZQQosContext {
public:
    // The user is held by reference and must outlive the context, while the device id is read once
    // here and kept.
    BenchContext(const ZQUserManager& user, QSettings& userDefaults)
        : m_user(user)
        , m_deviceId(ZQDeviceInfo::deviceUDID(userDefaults)) {}
    quint64 userId() const override { return m_user.userId(); }
    bool isTeacher() const override { return m_user.isTeacher(); }
    QString classroomId() const override { return QStringLiteral("bench"); }
    ZQQosPingDelays pingDelays() const override { return {}; }
    qint64 timestamp() const override { return QDateTime::currentMSecsSinceEpoch(); }
    const ZQLocationManager& location() const override { return m_location; }
    QString userAgent() const override { return QStringLiteral("Tandeo/bench/Mac"); }
    QSize screenSize() const override { return {1440, 900}; }
    QString deviceId() const override { return m_deviceId; }

private:
    const ZQUserManager& m_user;
    const QString m_deviceId;
    ZQLocationManager m_location;
};

using BenchSupport::spinUntil;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that atoi cannot read as a number gives 0, and caching then ends at its first check.
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;

    LocalPlatform platform;
    if (!platform.start())
        return 1;
    QosCollector collector(platform);
    ZQSettings buildSettings;
    ZQSharedObject<ZQSettings>::Installation installedSettings(buildSettings);
    buildSettings.setOverrides(platform.settingsOverrides());

    // Declared before the settings and the database, so it is destroyed after them and its files
    // outlast their users.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    ZQNotificationCenter notifications;
    ZQRequestManager sender;
    ZQMemorySecretStore secrets;
    ZQUserManager user(sender, notifications,
                       {settings, secrets, ZQPlistStorage(dir.filePath("UserStorage"))});
    // The same id picks the database helper handed to the manager below.
    user.setUid(4242);
    user.setUserType(ZQUserManager::Teacher); // no switch request
    const BenchContext context(user, settings);
    DatabaseManager database(dir.filePath("db"), settings);
    StillMonitor monitor;

    ZQQoSManagerOptions options;
    options.batchSpacingMs = 0;
    // An hour, well beyond the ten minutes caching may take.
    options.retryInitialMs = 3600 * 1000; // failures while caching must not start batches
    options.cacheLimit = records;
    ZQQoSManager manager(sender, monitor, user, settings,
                         database.getDBHelperForQos(4242, ZQDatabaseRecordType::of<ZQSQosEvent>()), options);
    // Loading finishes before the clock starts, so it is not part of the caching time.
    if (!spinUntil([&] { return manager.isLoaded(); }, 10000))
        return 1;

    collector.status = 500;
    int stored = 0;
    QObject::connect(&manager, &ZQQoSManager::eventStored, [&] { ++stored; });
    QElapsedTimer clock;
    clock.start();
    // Kept a few hundred in flight, as a busy classroom would.
    int made = 0;
    const bool cached = spinUntil(
        [&] {
            // The first check makes 256 records; once 10 of them are stored, the difference is 246
            // and 10 more are made.
            while (made < records && made - stored < 256) {
                manager.recordEvent(ZQSQosEvent::initEventForApp(context, QStringLiteral("BENCH"),
                                                                 {{"extra", QJsonObject{{"n", made}}}}));
                ++made;
            }
            // Counts stored records, not made ones, so the time includes the last writes.
            return stored >= records;
        },
        600000);
    const double cacheSeconds = clock.elapsed() / 1000.0;
    if (!cached) {
        std::printf("caching did not finish: %d of %d stored\n", stored, records);
        return 1;
    }

    // Must come before the network is reported: a first batch refused with 500 could leave the
    // next try an hour away, past the drain's limit.
    collector.status = 200;
    // Starts again from zero so that the final comparison covers the drain alone.
    collector.acceptedCount = 0;
    clock.restart();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    const bool drained =
        spinUntil([&] { return manager.cachedCount() == 0 && !manager.isBatchInFlight(); }, 600000);
    // Database work still queued is charged to the drain, since the clock is read afterwards.
    manager.qosDBHelper()->databaseQueue()->waitUntilIdle();
    const double drainSeconds = clock.elapsed() / 1000.0;
    if (!drained) {
        std::printf("draining did not finish: %lld left\n", static_cast<long long>(manager.cachedCount()));
        return 1;
    }
    std::printf("records: %d\n", records);
    std::printf("cache failed records: %.2f s, %.0f records/s\n", cacheSeconds, records / cacheSeconds);
    std::printf("drain in batches of %d: %.2f s, %.0f records/s (%lld accepted)\n", ZQQoSManager::BatchSize,
                drainSeconds, records / drainSeconds, static_cast<long long>(collector.acceptedCount));
    // A surplus fails like a shortfall: 10010 accepted for 10000 records returns 1.
    return collector.acceptedCount == records ? 0 : 1;
}
