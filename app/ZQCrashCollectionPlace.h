#pragma once

#include "ZQCrashCollectionClient.h"

#include <QString>
#include <memory>

// Where the crash capture keeps its files and how the collection helper is
// reached. The program uses its cache folder and the helper beside it under
// the standard name; both are looked up only when a login needs the helper.
struct ZQCrashCollectionPlace {
    QString cacheFolder;
    // Empty: the standard name in the user's runtime folder.
    QString serverName;
    // Empty: the helper beside the running program.
    QString helperPath;

    static ZQCrashCollectionPlace standard();

    // A new connection to the helper.
    std::unique_ptr<ZQCrashCollectionClient> connect() const;
};
