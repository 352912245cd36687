#pragma once

#include <QList>
#include <QMutex>
#include <QSettings>
#include <QVariantMap>
#include <atomic>
#include <memory>

// The load of all the machine's processors from the kernel's per-processor
// tick counters. An instance keeps its last sample, so each call gives the
// load since the previous one (since boot for the first).
class ZQDataAnalysisBaseInfo {
public:
    // A new instance with its base-information record filled, with the
    // device id the user defaults keep.
    static std::unique_ptr<ZQDataAnalysisBaseInfo> baseInfo(QSettings& userDefaults);
    static QString machineModel();

    // Reads the processor count, then gives updateInfo().
    double getCpuUsage();
    // Mean load of all processors, 0..1; 0 when the counters cannot be read
    // or did not move.
    double updateInfo();
    double updateInfo(const QList<quint64>& cpuInfo);

    // Refreshes the graphics figures from the GPU driver's sysfs files, where
    // the driver offers them.
    static void GPUAndRAMUsage();
    static void GPUAndRAMUsage(const QString& sysClassDrm);
    static qint64 gpuCoreUse() { return s_gpuCoreUse; }
    static qint64 freeVramCount() { return s_freeVramCount; }
    static qint64 usedVramCount() { return s_usedVramCount; }

    QVariantMap baseInfoDict() const { return m_baseInfoDict; }
    void setBaseInfoDict(const QVariantMap& dict) { m_baseInfoDict = dict; }

    quint32 numCPUs() const { return m_numCPUs; }
    void setNumCPUs(quint32 count) { m_numCPUs = count; }

private:
    QList<quint64> m_prevCpuInfo;
    quint32 m_numCPUs = 0;
    QMutex m_cpuUsageLock;
    QVariantMap m_baseInfoDict;

    static std::atomic<qint64> s_gpuCoreUse;
    static std::atomic<qint64> s_freeVramCount;
    static std::atomic<qint64> s_usedVramCount;
};
