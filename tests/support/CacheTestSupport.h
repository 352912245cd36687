#pragma once

// The courseware cache of one test: a database and a caches folder of its own,
// the store, the index, the folders and the local server, recording through
// the sink the test gives.
#include "TestSupport.h"
#include "cache/ZQFileManager.h"
#include "cache/ZQWebDataHelper.h"
#include "cache/config/ZQCacheDataSingleton.h"
#include "cache/server/ZQLocalWebServerManager.h"
#include "network/database/DatabaseManager.h"
#include "network/database/ZQDatabaseQueue.h"

#include <QSettings>
#include <QTemporaryDir>

class CacheTestServices {
public:
    explicit CacheTestServices(ZQQosSink& qos, ZQTimerSource& timers = ZQTimerSource::system(),
                               ZQWebDataHelper::Clock clock = &ZQWebDataHelper::systemClock,
                               ZQHttpServer::Options serverOptions = {})
        : index(database, store, qos, folder.filePath(QStringLiteral("Caches")), timers, std::move(clock))
        , files(index, qos)
        , localServer(store, files, serverOptions) {}
    // The statements still queued run while the database's folder is there.
    ~CacheTestServices() { waitForStatements(); }

    // Waits until every statement queued so far has run.
    void waitForStatements() { database.databaseQueue()->waitUntilIdle(); }

    QTemporaryDir folder;
    QSettings databaseSettings{folder.filePath(QStringLiteral("database.ini")), QSettings::IniFormat};
    DatabaseManager database{folder.filePath(QStringLiteral("Database")), databaseSettings};
    ZQCacheDataSingleton store;
    ZQWebDataHelper index;
    ZQFileManager files;
    ZQLocalWebServerManager localServer;
};
