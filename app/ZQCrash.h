#pragma once

#include <QString>

class QSettings;

// The program's crash capture. The first registration of the process turns
// the marker a crashed run left into "ZQTandeoCrashed" and installs the
// capture, which keeps its marker and reports in the crash folder of the cache
// folder; later registrations do nothing.
class ZQCrash {
public:
    static void registerCrashCollection(const QString& cacheFolder, QSettings& userDefaults);
    static bool installCrashReporter(const QString& cacheFolder);
};
