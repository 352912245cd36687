/*
 * Collects facts about the machine on a pool thread and turns them into display texts. startTest
 * runs the reader, by default readFacts, and passes the Facts it returns to resultFor, which does
 * the formatting without touching the system. That split lets failureResult format an empty Facts
 * into the same set of keys, and lets another reader take the place of the real one.
 */
#include "ZQPreClassTestSysInfoTask.h"

#include "network/device/ZQDataAnalysisBaseInfo.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQSystemText.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QFile>
#include <QSysInfo>

namespace {
// A file that cannot be opened gives the empty text. readAll reads on to the end even though files
// under /proc report a size of 0.
QString readSystemText(const char* path) {
    QFile file{QString::fromLatin1(path)};
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The shift rounds down to whole GiB: 16500000000 bytes, about 15.4 GiB, give "15G". A negative
// count gives "0G".
QString gibibytes(qint64 bytes) {
    return QStringLiteral("%1G").arg(bytes < 0 ? 0 : bytes >> 30);
}
} // namespace

ZQPreClassTestSysInfoTask::ZQPreClassTestSysInfoTask(int timeoutMs, Reader reader, QObject* parent,
                                                     ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_reader(std::move(reader)) {}

// Static and returning by value, so the pool thread shares no member of the task while it reads.
ZQPreClassTestSysInfoTask::Facts ZQPreClassTestSysInfoTask::readFacts() {
    Facts facts;
    facts.cpuinfo = readSystemText("/proc/cpuinfo");
    facts.meminfo = readSystemText("/proc/meminfo");
    // One sample of a new reader: the load since the machine started.
    ZQDataAnalysisBaseInfo load;
    facts.cpuLoad = load.getCpuUsage();
    const QVariantMap disk = ZQDeviceInfo::systemDiskSizeInfo();
    facts.diskSize = disk.value(QStringLiteral("total")).toString();
    facts.diskFree = disk.value(QStringLiteral("free")).toString();
    facts.systemVersion = QVersionNumber::fromString(QSysInfo::productVersion());
    facts.vpnConnected = ZQDeviceInfo::isVPNConnected();
    return facts;
}

QString ZQPreClassTestSysInfoTask::memoryUsage(const QString& meminfo) {
    const qint64 total = ZQSystemText::memTotalBytesFromMeminfo(meminfo);
    const qint64 available = ZQSystemText::memAvailableBytesFromMeminfo(meminfo);
    // Rejects figures that would divide by zero or give a share outside 0 to 100.
    if (total <= 0 || available < 0 || available > total)
        return {};
    const float used = float(total - available);
    const float free = float(available);
    // The conversion to int cuts the fraction off: 10 GiB used of 16 GiB is 62.5, shown as "62%".
    return QStringLiteral("%1%").arg(int(used / (used + free) * 100));
}

QVariantMap ZQPreClassTestSysInfoTask::resultFor(const Facts& facts) {
    // The collector reads the desktop client's system as macOS.
    const QVersionNumber& version = facts.systemVersion;
    // The load is a fraction, so 0.256 becomes "25.60%". Version parts that are absent count as 0
    // and leading zeros are lost: "22.04" reads "mac OS 22.4.0". Only the exact text "true" sets
    // the VPN flag.
    return {
        {QStringLiteral("cpuMode"), ZQSystemText::cpuModelFromCpuinfo(facts.cpuinfo).trimmed()},
        {QStringLiteral("physicalMemory"), gibibytes(ZQSystemText::memTotalBytesFromMeminfo(facts.meminfo))},
        {QStringLiteral("cpuUsage"), QString::asprintf("%.2f%%", 100.0 * facts.cpuLoad)},
        {QStringLiteral("diskSize"), facts.diskSize.isEmpty() ? gibibytes(0) : facts.diskSize},
        {QStringLiteral("diskFree"), facts.diskFree.isEmpty() ? gibibytes(0) : facts.diskFree},
        {QStringLiteral("systemVersion"), QStringLiteral("mac OS %1.%2.%3")
                                              .arg(version.majorVersion())
                                              .arg(version.minorVersion())
                                              .arg(version.microVersion())},
        {QStringLiteral("vpnConnected"),
         facts.vpnConnected == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("memoryUsage"), memoryUsage(facts.meminfo)},
    };
}

void ZQPreClassTestSysInfoTask::startTest() {
    // This class does not override stopTest, so a reading that has begun is not cut short from
    // here.
    ZQWorkerThread::runPooled<Facts>(this, m_reader,
                                     [this](const Facts& facts) { finish(resultFor(facts)); });
}
