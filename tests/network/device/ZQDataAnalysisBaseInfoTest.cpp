/*
 * Checks the load calculation, the base information record and the graphics figures against known
 * input. Processor samples are written as /proc/stat text by procStat, parsed by ZQSystemText and
 * handed to updateInfo, which remembers them for the next call. The record and the graphics test
 * work on temporary files.
 */
#include "network/device/ZQDataAnalysisBaseInfo.h"
#include "DeviceTestSupport.h"
#include "network/device/ZQSystemText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The samples must stay in this order, as each one is the starting point of the next. Loads are
// averaged per processor: 50 of 100 and 100 of 100 ticks give 0.75.
TEST(ProcessorLoad, FirstSampleSinceBootThenLoadBetweenSamples) {
    ZQDataAnalysisBaseInfo info;
    info.setNumCPUs(2);
    auto sample = [&](const QStringList& perCpu) {
        return info.updateInfo(ZQSystemText::perCpuTicksFromStat(procStat(perCpu)));
    };
    // Since boot: cpu0 busy 30 of 100, cpu1 busy 10 of 100.
    EXPECT_NEAR(sample({"20 0 10 70", "5 0 5 90"}), 0.2, 1e-6);
    // Then cpu0 works 50 of 100 ticks and cpu1 100 of 100.
    EXPECT_NEAR(sample({"70 0 10 120", "105 0 5 90"}), 0.75, 1e-6);
    // Only idling since: no load.
    EXPECT_EQ(sample({"70 0 10 220", "105 0 5 190"}), 0.0);
    // Nothing moved at all: not a number, reported as 0.
    EXPECT_EQ(sample({"70 0 10 220", "105 0 5 190"}), 0.0);
    // Counters that cannot be read change nothing.
    EXPECT_EQ(info.updateInfo(QList<quint64>{}), 0.0);
    // Measured from the last readable sample, cpu0 gained 100 busy ticks and cpu1 100 idle ones.
    EXPECT_NEAR(sample({"170 0 10 220", "105 0 5 290"}), 0.5, 1e-6);
}

TEST(ProcessorLoad, RealCountersGiveAFraction) {
    ZQDataAnalysisBaseInfo info;
    // A first call has no earlier sample, so this is the load since boot.
    const double load = info.getCpuUsage();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);
    EXPECT_GE(info.numCPUs(), 1u);
}

TEST(ProcessorLoad, BaseInformationRecord) {
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed first and can still write its file there.
    QSettings userDefaults(dir.filePath("defaults.ini"), QSettings::IniFormat);
    const QVariantMap record = ZQDataAnalysisBaseInfo::baseInfo(userDefaults)->baseInfoDict();
    EXPECT_EQ(record.size(), 11);
    EXPECT_EQ(record.value("user_type"), "teacher");
    EXPECT_EQ(record.value("client_type"), "Mac");
    EXPECT_EQ(record.value("isp"), "");
    EXPECT_TRUE(record.value("os").toString().startsWith("Mac OS X "));
    EXPECT_EQ(record.value("device_id").toString().size(), 36);
    EXPECT_EQ(record.value("event_time").toLongLong() % 1000, 0);
}

TEST(ProcessorLoad, GraphicsFiguresFromTheDriverWhenItOffersThem) {
    QTemporaryDir root;
    auto card = [&](const QString& name, const QMap<QString, QByteArray>& files) {
        QDir(root.path()).mkpath(name + "/device");
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(root.filePath(name + "/device/" + it.key()));
            // A failed open leaves only the helper; the test itself goes on to its checks.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
    };
    card("card0",
         {{"gpu_busy_percent", "37\n"}, {"mem_info_vram_total", "1000\n"}, {"mem_info_vram_used", "400\n"}});
    // A second card with a different load shows that its 99 does not replace the 37 of the first.
    card("card1", {{"gpu_busy_percent", "99\n"}});
    ZQDataAnalysisBaseInfo::GPUAndRAMUsage(root.path());
    EXPECT_EQ(ZQDataAnalysisBaseInfo::gpuCoreUse(), 37);
    EXPECT_EQ(ZQDataAnalysisBaseInfo::freeVramCount(), 600);
    EXPECT_EQ(ZQDataAnalysisBaseInfo::usedVramCount(), 400);
}
