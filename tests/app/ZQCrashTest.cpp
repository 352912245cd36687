#include "ZQCrash.h"
#include "platform/crash/ZQCrashCollector.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The first registration turns a crashed run's marker into the flag and takes
// the marker away; a later registration in the same process does nothing.
TEST(CrashRegistrationTest, MarkerOfACrashedRunSetsTheFlagOnce) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    QSettings defaults(cache.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    const QString marker = ZQCrashCollector::markerPath(cache.path());
    ASSERT_TRUE(QDir().mkpath(ZQCrashCollector::crashFolder(cache.path())));
    QFile(marker).open(QIODevice::WriteOnly);

    ZQCrash::registerCrashCollection(cache.path(), defaults);
    EXPECT_TRUE(defaults.value(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed)).toBool());
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(QDir(ZQCrashCollector::reportFolder(cache.path())).exists());

    defaults.remove(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed));
    QFile(marker).open(QIODevice::WriteOnly);
    ZQCrash::registerCrashCollection(cache.path(), defaults);
    EXPECT_FALSE(defaults.contains(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed)));
    EXPECT_TRUE(QFile::exists(marker));
}
