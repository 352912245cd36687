/*
 * Checks live machine figures, version packing, model names, the stored device id and disk sizes.
 * Version tests compare with the build's own macros, so they hold for whatever numbers the build
 * was given. The device id test uses a temporary settings file, while the application version is
 * global to the process and has to be put back after use.
 */
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQSystemText.h"

#include "ZQBuildDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

TEST(DeviceText, LiveFiguresOfThisProcessAreSane) {
    EXPECT_GT(ZQDeviceInfo::usedMemory(), 1.0);
    EXPECT_GE(ZQDeviceInfo::usedCpu(), 0.0);
    EXPECT_GT(ZQDeviceInfo::physicalMemorySize().toLongLong(), 0);
    EXPECT_GT(ZQDeviceInfo::getTotalDiskSize(), 0);
    EXPECT_GE(ZQDeviceInfo::getAvailableDiskSize(), 0);
    const QVariantMap disk = ZQDeviceInfo::systemDiskSizeInfoByMB();
    // The size is held as text, which toLongLong turns into 0 if it is not a number.
    EXPECT_GT(disk.value("total").toString().toLongLong(), 0);
}

TEST(DeviceInfo, VersionCodePacksFourParts) {
    const QList<std::pair<const char*, const char*>> cases = {
        {"1.2.3", "16909056"},
        {"1.2.3.4", "16909060"},
        {"1.x.3", "16777984"},
        {"1.2.3.4.5", "16909060"},
        {"", "0"},
        {"2.3.1.45", "33751341"},
        {"7", "117440512"},
        {"1..2", "16777728"},
        {"3b.x.1", "50331904"}, // a part counts by its leading digits
        {" 1.2", "16908288"},
    };
    for (const auto& [version, code] : cases)
        EXPECT_EQ(ZQDeviceInfo::versionCode(version), QString(code)) << version;
}

// The short version and the build number are settings of their own; the
// version code packs every one of the build number's four parts.
TEST(DeviceInfo, VersionsAreTheBuildsSettings) {
    EXPECT_EQ(ZQDeviceInfo::buildAppVersionString(), QStringLiteral(ZQ_BUILD_NUMBER));
    EXPECT_EQ(ZQDeviceInfo::versionCode(), ZQDeviceInfo::versionCode(QStringLiteral(ZQ_BUILD_NUMBER)));
    const QStringList parts = QStringLiteral(ZQ_BUILD_NUMBER).split('.');
    qint64 packed = 0;
    // Missing parts read as an empty string and so as 0, which keeps the first part in the highest
    // byte.
    for (int i = 0; i < 4; ++i)
        packed = packed * 256 + parts.value(i).toLongLong();
    EXPECT_EQ(ZQDeviceInfo::packedVersion(QStringLiteral(ZQ_BUILD_NUMBER)), packed);

    // The fallback to the short version shows only while no application version is set, so a
    // leftover value stops the test here.
    ASSERT_TRUE(QCoreApplication::applicationVersion().isEmpty());
    EXPECT_EQ(ZQDeviceInfo::appVersionString(), QStringLiteral(ZQ_SHORT_VERSION));
    // A version set at run time replaces the short version but leaves the build number alone.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8"));
    EXPECT_EQ(ZQDeviceInfo::appVersionString(), "9.8");
    EXPECT_EQ(ZQDeviceInfo::buildAppVersionString(), QStringLiteral(ZQ_BUILD_NUMBER));
    // Other tests in this process would otherwise see 9.8.
    QCoreApplication::setApplicationVersion(QString());
}

TEST(DeviceInfo, ModelNames) {
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("x86_64"), "iPhone Simulator");
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("iPad6,7"), "iPad Pro 12.9 (A1584)");
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("aarch64"), "aarch64");
    EXPECT_EQ(ZQDeviceInfo::machineModel("Latitude 7490", "ignored"), "Latitude 7490");
    EXPECT_EQ(ZQDeviceInfo::machineModel("", "Raspberry Pi 4 Model B Rev 1.1"),
              "Raspberry Pi 4 Model B Rev 1.1");
    EXPECT_EQ(ZQDeviceInfo::machineModel("", ""), "Mac OS X");
    // Firmware strings can end in a zero byte, which has to be stripped.
    EXPECT_EQ(ZQSystemText::sysfsValue(QByteArray("Raspberry Pi 4\0", 15)), "Raspberry Pi 4");
}

TEST(DeviceInfo, DeviceIdIsMadeOnceEvenWhenFirstCallsRace) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    // Sized before the threads start, so each one writes to its own element and the list never
    // grows.
    QStringList ids(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < ids.size(); ++i) {
        threads.emplace_back([&, i] {
            QSettings settings(file, QSettings::IniFormat);
            ids[i] = ZQDeviceInfo::deviceUDID(settings);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(ids.first().size(), 36);
    EXPECT_EQ(ids.first(), ids.first().toUpper());
    // All eight calls must return the same id.
    EXPECT_EQ(ids.count(ids.first()), ids.size());
    QSettings settings(file, QSettings::IniFormat);
    EXPECT_EQ(settings.value("OSTRELUUID").toString(), ids.first());
    EXPECT_EQ(ZQDeviceInfo::deviceUDID(settings), ids.first());
}

TEST(DeviceInfo, DiskFiguresInMegabytesAndGigabytes) {
    // The sizes are passed in, so the result does not depend on the real disk. Division by 1048576
    // drops the remainder.
    const QVariantMap mb = ZQDeviceInfo::systemDiskSizeInfoByMB((500LL << 30) + 12345, (3LL << 20) - 1);
    EXPECT_EQ(mb.value("total").toString(), "512000");
    EXPECT_EQ(mb.value("free").toString(), "2");
}
