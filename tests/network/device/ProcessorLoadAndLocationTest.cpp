/*
 * Checks how processor ticks become a load, then the base information record, graphics figures,
 * location state and the averaging of load samples. Made-up /proc/stat text goes through the
 * ZQSystemText parser into updateInfo, which compares it with the counters kept from the call
 * before, so the order of the samples decides each expected value. The location and limit tests
 * likewise drive one object through a sequence of calls and check its state between them.
 */
#include "network/device/ZQDataAnalysisBaseInfo.h"
#include "network/device/ZQEquipmentLimit.h"
#include "network/device/ZQLocationManager.h"
#include "network/device/ZQSystemText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The summary line is all zeros and the text ends with lines of other kinds, so a parser that took
// any of these for a processor would return extra values.
QString procStat(const QStringList& perCpu) {
    QString text = QStringLiteral("cpu  0 0 0 0 0 0 0 0 0 0\n");
    for (int i = 0; i < perCpu.size(); ++i)
        text += QStringLiteral("cpu%1 %2\n").arg(i).arg(perCpu[i]);
    return text + QStringLiteral("intr 12345 0 0\nctxt 999\n");
}
} // namespace

// Each processor yields four values: user, system, idle, nice. Irq and softirq are added to
// system, 20 + 2 + 3 = 25, and iowait to idle, 100 + 5 = 105. Columns missing from a short line
// count as zero.
TEST(ProcessorLoad, TicksAreReadPerProcessorFromProcStat) {
    // user nice system idle iowait irq softirq steal
    const QList<quint64> ticks =
        ZQSystemText::perCpuTicksFromStat(procStat({"10 1 20 100 5 2 3 0", "7 0 3 90"}));
    EXPECT_EQ(ticks, (QList<quint64>{10, 25, 105, 1, 7, 3, 90, 0}));
    EXPECT_TRUE(ZQSystemText::perCpuTicksFromStat("intr 1 2\n").isEmpty());
}

// One object is used throughout because each load is measured against the sample before it. The
// result is the mean of the processors' own loads, first (0.3 + 0.1) / 2 = 0.2 and then (0.5 +
// 1.0) / 2 = 0.75.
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
    // Cpu0 was busy for all of its 100 new ticks and cpu1 for none, which gives 0.5. Had the empty
    // reading wiped the stored counters, the load since boot would come out instead, about 0.36.
    EXPECT_NEAR(sample({"170 0 10 220", "105 0 5 290"}), 0.5, 1e-6);
}

TEST(ProcessorLoad, RealCountersGiveAFraction) {
    ZQDataAnalysisBaseInfo info;
    const double load = info.getCpuUsage();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);
    // The count is read after getCpuUsage, on an object where nobody set it by hand.
    EXPECT_GE(info.numCPUs(), 1u);
}

TEST(ProcessorLoad, BaseInformationRecord) {
    const QVariantMap record = ZQDataAnalysisBaseInfo::baseInfo()->baseInfoDict();
    EXPECT_EQ(record.size(), 11);
    EXPECT_EQ(record.value("user_type"), "teacher");
    EXPECT_EQ(record.value("client_type"), "Mac");
    EXPECT_EQ(record.value("isp"), "");
    EXPECT_TRUE(record.value("os").toString().startsWith("Mac OS X "));
    EXPECT_EQ(record.value("device_id").toString().size(), 36);
    // The time is rounded so that nothing is left below 1000.
    EXPECT_EQ(record.value("event_time").toLongLong() % 1000, 0);
}

// The figures are read through static functions, so they belong to the class and stay until the
// next GPUAndRAMUsage call. Free memory is total minus used, 1000 - 400 = 600.
TEST(ProcessorLoad, GraphicsFiguresFromTheDriverWhenItOffersThem) {
    QTemporaryDir root;
    auto card = [&](const QString& name, const QMap<QString, QByteArray>& files) {
        QDir(root.path()).mkpath(name + "/device");
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(root.filePath(name + "/device/" + it.key()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
    };
    card("card0",
         {{"gpu_busy_percent", "37\n"}, {"mem_info_vram_total", "1000\n"}, {"mem_info_vram_used", "400\n"}});
    // The second card reports 99, yet the first card's 37 is the value expected.
    card("card1", {{"gpu_busy_percent", "99\n"}});
    ZQDataAnalysisBaseInfo::GPUAndRAMUsage(root.path());
    EXPECT_EQ(ZQDataAnalysisBaseInfo::gpuCoreUse(), 37);
    EXPECT_EQ(ZQDataAnalysisBaseInfo::freeVramCount(), 600);
    EXPECT_EQ(ZQDataAnalysisBaseInfo::usedVramCount(), 400);
}

TEST(Location, NothingLocatesSoReadersSeeEmptyFigures) {
    ZQLocationManager location;
    EXPECT_FALSE(ZQLocationManager::canLocation());
    EXPECT_EQ(location.locCoordinate().latitude, 0.0);
    EXPECT_EQ(location.locCoordinate().longitude, 0.0);
    EXPECT_TRUE(location.locCountry().isNull());
    EXPECT_TRUE(location.locCity().isNull());

    // Updating ends only when the token handed out here is given back; an unknown one changes
    // nothing.
    const QString token = location.startLocation();
    EXPECT_TRUE(location.isUpdating());
    location.stopLocation("not a token");
    EXPECT_TRUE(location.isUpdating());
    location.stopLocation(token);
    EXPECT_FALSE(location.isUpdating());
    EXPECT_EQ(location.locCoordinate().latitude, 0.0);
}

TEST(Location, AddressAnswerFillsIpAndProviderOnlyFromItsDataObject) {
    ZQLocationManager location;
    // The provider and address are taken from the inner data object.
    location.onIpAndIspCallBack(R"({"code":0,"data":{"ip":"203.0.113.7","isp":"Example Net"}})");
    EXPECT_EQ(location.clientIp(), "203.0.113.7");
    EXPECT_EQ(location.clientIsp(), "Example Net");
    // An answer without data, one that is not JSON and one whose ip is a number all clear both
    // fields.
    for (const char* answer : {R"({"code":0})", "not json", R"({"data":{"ip":5}})"}) {
        location.onIpAndIspCallBack(answer);
        EXPECT_TRUE(location.clientIp().isNull()) << answer;
        EXPECT_TRUE(location.clientIsp().isNull()) << answer;
        // Puts a value back so that the next bad answer has something to clear.
        location.setClientIp("stale");
    }
}

// Text that is not a number still counts as a sample of 0: (40 + 0 + 20) / 3 = 20. The handler saw
// 40 because it ran when only the first sample was in.
TEST(EquipmentLimit, AveragesSamplesAndCallsItsHandlerOnce) {
    int calls = 0;
    float seen = -1;
    ZQEquipmentLimit limit([&](ZQEquipmentLimit& l) {
        ++calls;
        seen = l.averageCpuUsage();
    });
    // With no samples yet the average is 0 and not a division by zero.
    EXPECT_EQ(limit.averageCpuUsage(), 0.0f);
    limit.updateCpuMessageWith(40.0);
    limit.updateCpuMessageWith("not a number");
    limit.updateCpuMessageWith(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 40.0f);
    EXPECT_EQ(limit.averageCpuUsage(), 20.0f);
}
