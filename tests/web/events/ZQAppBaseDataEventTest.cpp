#include "web/events/container/ZQAppBaseDataEvent.h"
#include "network/device/ZQDeviceInfo.h"

#include "ZQBuildDefaults.h"

#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AppBaseData, VersionCodePacksOnePartPerByte) {
    const struct {
        const char* build;
        qint64 code;
    } cases[] = {
        {"2.3.1.45", 33751341},
        {"7", qint64(7) << 24},
        {"1..2", (qint64(1) << 24) + (2 << 8)},
        {"3b.x.1", (qint64(3) << 24) + (1 << 8)}, // leading digits; none gives 0
        {"1.2.3.4.9", 0x01020304},                // parts after the fourth are ignored
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQAppBaseDataEvent::versionCode(QString::fromLatin1(c.build)), c.code) << c.build;
}

TEST(AppBaseData, AnswersTheBuildsVersionAndTheKeptDeviceId) {
    QTemporaryDir dir;
    QSettings userDefaults(dir.filePath("defaults.ini"), QSettings::IniFormat);
    const QJsonObject first = ZQAppBaseDataEvent::appBaseData(userDefaults);
    const QJsonObject second = ZQAppBaseDataEvent::appBaseData(userDefaults);
    EXPECT_EQ(first.value("vs").toString(), ZQDeviceInfo::appVersionString());
    EXPECT_EQ(first.value("vn").toString(), ZQDeviceInfo::buildAppVersionString());
    EXPECT_EQ(first.value("vc").toInteger(), ZQAppBaseDataEvent::versionCode(first.value("vn").toString()));
    // The two versions are the build's two settings, not one text twice.
    EXPECT_EQ(first.value("vs").toString(), QStringLiteral(ZQ_SHORT_VERSION));
    EXPECT_EQ(first.value("vn").toString(), QStringLiteral(ZQ_BUILD_NUMBER));
    // Not a fresh random id per answer: the one the device information keeps.
    EXPECT_FALSE(first.value("device_id").toString().isEmpty());
    EXPECT_EQ(first.value("device_id"), second.value("device_id"));
    EXPECT_EQ(first.value("device_id").toString(), ZQDeviceInfo::deviceUDID(userDefaults));
}

} // namespace
