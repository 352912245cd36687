/*
 * Supplies the program's own cache folder and turns the two names into a new client, filling an
 * empty one with the connection's default at the moment of connect().
 */
#include "ZQCrashCollectionPlace.h"

#include "ZQCrashCollectionConnection.h"

#include <QStandardPaths>

ZQCrashCollectionPlace ZQCrashCollectionPlace::standard() {
    return {QStandardPaths::writableLocation(QStandardPaths::CacheLocation), QString(), QString()};
}

std::unique_ptr<ZQCrashCollectionClient> ZQCrashCollectionPlace::connect() const {
    return std::make_unique<ZQCrashCollectionConnection>(
        serverName.isEmpty() ? ZQCrashCollectionConnection::defaultServerName() : serverName,
        helperPath.isEmpty() ? ZQCrashCollectionConnection::defaultHelperPath() : helperPath);
}
