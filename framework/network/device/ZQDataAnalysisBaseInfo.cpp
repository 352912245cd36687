/*
 * Collects the client description sent with analytics and samples processor and graphics load. The
 * description is built once per info object, while processor load is the change between successive
 * samples, so the same object must be kept to measure an interval. Graphics figures are shared by
 * all objects through static atomics.
 */
#include "ZQDataAnalysisBaseInfo.h"

#include "ZQDeviceInfo.h"
#include "ZQSystemText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <cmath>
#include <unistd.h>

// Each value can be read without a lock, but the three are stored one after another, so a reader
// may see them from different samples.
std::atomic<qint64> ZQDataAnalysisBaseInfo::s_gpuCoreUse = 0;
std::atomic<qint64> ZQDataAnalysisBaseInfo::s_freeVramCount = 0;
std::atomic<qint64> ZQDataAnalysisBaseInfo::s_usedVramCount = 0;

std::unique_ptr<ZQDataAnalysisBaseInfo> ZQDataAnalysisBaseInfo::baseInfo(QSettings& userDefaults) {
    auto info = std::make_unique<ZQDataAnalysisBaseInfo>();
    const QString osVersion = QSysInfo::prettyProductName();
    QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (executable.isEmpty())
        executable = ZQDeviceInfo::bundleIdentifier();
    // The build version stands in for an empty one in the user agent only; tandeo_app_version
    // reports the first value as it is.
    QString version = ZQDeviceInfo::appVersionString();
    if (version.isEmpty())
        version = ZQDeviceInfo::buildAppVersionString();
    QString deviceId = ZQDeviceInfo::deviceUDID(userDefaults);
    // This random id is not saved here, so another call without a stored id gets a different one.
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Screens exist only under a GUI application. Otherwise the frame stays empty and both screen
    // sizes are 0.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const QRect frame = screen ? screen->geometry() : QRect();
    // The collector expects the desktop client to name itself as macOS ("Mac", "Mac OS X").
    info->m_baseInfoDict = {
        {QStringLiteral("user_type"), QStringLiteral("teacher")},
        {QStringLiteral("user_agent"),
         QStringLiteral("%1/%2 (Mac OS X %3)").arg(executable, version, osVersion)},
        {QStringLiteral("os"), QStringLiteral("Mac OS X %1").arg(osVersion)},
        {QStringLiteral("isp"), QString()},
        {QStringLiteral("device"), QStringLiteral("%1 %2").arg(machineModel(), osVersion)},
        {QStringLiteral("tandeo_app_version"), ZQDeviceInfo::appVersionString()},
        {QStringLiteral("client_type"), QStringLiteral("Mac")},
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("screen_width"), frame.width()},
        {QStringLiteral("screen_height"), frame.height()},
        {QStringLiteral("event_time"), QDateTime::currentSecsSinceEpoch() * 1000},
    };
    return info;
}

QString ZQDataAnalysisBaseInfo::machineModel() {
    return ZQDeviceInfo::machineModel();
}

double ZQDataAnalysisBaseInfo::getCpuUsage() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure; falling back to 1 keeps the later division valid. This count
    // must be set before updateInfo uses it.
    m_numCPUs = online > 0 ? quint32(online) : 1;
    return updateInfo();
}

double ZQDataAnalysisBaseInfo::updateInfo() {
    QFile stat(QStringLiteral("/proc/stat"));
    // An unreadable file gives 0 and leaves the previous sample in place.
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return updateInfo(ZQSystemText::perCpuTicksFromStat(QString::fromUtf8(stat.readAll())));
}

double ZQDataAnalysisBaseInfo::updateInfo(const QList<quint64>& cpuInfo) {
    if (cpuInfo.isEmpty())
        return 0;
    float sum = 0;
    {
        // Held across both reading and replacing the previous sample, so concurrent calls cannot
        // mix their intervals.
        QMutexLocker locker(&m_cpuUsageLock);
        // A processor that went off line since the last sample changes the
        // layout: the counters then count from boot again.
        const bool havePrevious = m_prevCpuInfo.size() == cpuInfo.size();
        // The list holds four counters per processor; the smaller count keeps the index inside it.
        const quint32 processors = qMin<quint32>(m_numCPUs, quint32(cpuInfo.size() / 4));
        for (quint32 i = 0; i < processors; ++i) {
            auto ticks = [&](int offset) {
                const quint64 now = cpuInfo.at(4 * i + offset);
                return havePrevious ? now - m_prevCpuInfo.at(4 * i + offset) : now;
            };
            // Offset 2 counts towards the total but not as use. If the four counters grow by 30,
            // 10, 50 and 10, use is 50 of 100, which adds 0.5 to the sum.
            const quint64 inUse = ticks(0) + ticks(1) + ticks(3);
            const quint64 total = inUse + ticks(2);
            sum += float(inUse) / float(total);
        }
        m_prevCpuInfo = cpuInfo;
    }
    const float mean = sum / float(m_numCPUs);
    // The result is a fraction, not a percentage. A processor whose counters did not move gives
    // 0/0, which makes the whole mean NaN, reported as 0.
    return std::isnan(mean) ? 0.0 : double(mean);
}

void ZQDataAnalysisBaseInfo::GPUAndRAMUsage() {
    GPUAndRAMUsage(QStringLiteral("/sys/class/drm"));
}

void ZQDataAnalysisBaseInfo::GPUAndRAMUsage(const QString& sysClassDrm) {
    const QDir root(sysClassDrm);
    const QStringList cards =
        root.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System, QDir::Name);
    // Cards are visited in name order and each complete one overwrites the figures, so the last
    // such card is the one reported.
    for (const QString& card : cards) {
        const QDir device(root.filePath(card + QStringLiteral("/device")));
        auto number = [&](const char* name, bool* ok) {
            QFile file(device.filePath(QLatin1String(name)));
            *ok = false;
            return file.open(QIODevice::ReadOnly) ? ZQSystemText::sysfsValue(file.readAll()).toLongLong(ok)
                                                  : 0;
        };
        bool busyOk = false, totalOk = false, usedOk = false;
        const qint64 busy = number("gpu_busy_percent", &busyOk);
        const qint64 total = number("mem_info_vram_total", &totalOk);
        const qint64 used = number("mem_info_vram_used", &usedOk);
        // A card lacking any of the three readings is passed over. If none is complete, the
        // earlier figures stay.
        if (!busyOk || !totalOk || !usedOk)
            continue;
        s_gpuCoreUse = busy;
        s_freeVramCount = total - used;
        s_usedVramCount = used;
    }
}
