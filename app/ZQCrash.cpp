/*
 * Carries the news of a crash from one run to the next through a marker file and a user default,
 * then installs the capture for this run.
 */
#include "ZQCrash.h"

#include "platform/crash/ZQCrashCollector.h"
#include "platform/crash/ZQCrashReporter.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcCrash, "tandeo.crash")

void ZQCrash::registerCrashCollection(const QString& cacheFolder, QSettings& userDefaults) {
    // Set before the work, so a failed installation is not retried in this process.
    static bool registered = false;
    if (std::exchange(registered, true))
        return;
    const QString marker = ZQCrashCollector::markerPath(cacheFolder);
    if (QFile::exists(marker)) {
        userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed), true);
        // Written out before the marker goes: if the process dies in between, the next start still
        // finds the marker.
        userDefaults.sync();
        QFile::remove(marker);
    }
    if (!installCrashReporter(cacheFolder))
        qCWarning(lcCrash) << "the crash capture could not be installed in" << cacheFolder;
}

bool ZQCrash::installCrashReporter(const QString& cacheFolder) {
    return ZQCrashReporter::install(ZQCrashCollector::reportFolder(cacheFolder),
                                    ZQCrashCollector::markerPath(cacheFolder));
}
