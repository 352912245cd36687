#include "ZQAppServices.h"

#include "cache/ZQFileManager.h"
#include "network/database/ZQDatabaseQueue.h"
#include "network/qos/ZQQosEvent.h"
#include "platform/logging/ZQLogging.h"
#include "web/container/ZQBrowserProfile.h"

ZQAppServices::Log::Log() {
    ZQLogging::setup(ZQFileManager::logsPath());
}

ZQAppServices::ZQAppServices(ZQCrashCollectionPlace crashCollection)
    : crashCollection(std::move(crashCollection))
    , qosContext(user, classroom, time, location, userDefaults, [this] { return watch.delays(); })
    , qosManager([this] {
        // The cache table is that of the user known when the manager is made.
        // With a user known, what runs without one kept is sent as theirs:
        // no later run would read it.
        const quint64 uid = user.userId();
        const auto recordType = ZQDatabaseRecordType::of<ZQSQosEvent>();
        auto manager = std::make_unique<ZQQoSManager>(sender, reachability, user, userDefaults,
                                                      database.getDBHelperForQos(uid, recordType));
        if (uid != 0)
            manager->takeOverRowsOf(database.getDBHelperForQos(0, recordType));
        return manager;
    })
    , qos(qosContext, [this]() -> ZQQoSManager& { return qosManager.manager(); })
    , route(ZQSwitchRoute::configuredHosts(), notifications, qos)
    , watch(pinger, reachability, user, notifications, qos, ZQGlobalPingHosts::configured(), {},
            ZQGlobalPing::Start::OnReStart)
    , browserProfile(ZQBrowserProfile::make(ZQBrowserProfile::standardFolder())) {
    // The first profile of a run reports the device.
    QObject::connect(&user, &ZQUserManager::deviceReportDue, [this] {
        qos.recordEvent(ZQQosDeviceEvent::initWithInfo(
            qosContext, {{QStringLiteral("event"), QStringLiteral("APPLICATION")},
                         {QStringLiteral("sub_event"), QStringLiteral("STARTUP_APPLICATION")},
                         {QStringLiteral("event_type"), QStringLiteral("APPLICATION")}}));
    });
}

void ZQAppServices::startBackgroundWork() {
    if (m_backgroundStarted)
        return;
    m_backgroundStarted = true;
    watch.reStart();
    reachability.release();
    time.start();
}

ZQAppServices::~ZQAppServices() {
    // Writes queued while the program quits still reach the file.
    database.databaseQueue()->waitUntilIdle();
    // The pages went with the window: the browser writes the profile's
    // cookies, the login's among them, before the program ends.
    ZQBrowserProfile::close(browserProfile.release());
}
