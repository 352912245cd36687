/*
 * Reads figures about the program and the machine from Qt, the proc and sysfs files, uname and
 * statvfs, and shapes them into the text and numbers of the reports. Several methods come in
 * pairs: the one without arguments fetches the raw value and hands it to its overload, whose
 * result then depends on its arguments alone. The helpers at the top turn a file that can't be
 * opened into empty text, so a failed read goes down the same path as an absent value. The lasting
 * state is the stored device id with its mutex, the model table and one processor sampler.
 */
#include "ZQDeviceInfo.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include "ZQBuildDefaults.h"
#include "ZQProcessCpuSampler.h"
#include "ZQSystemText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>
#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace {
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of 0, so the text is read to its end rather than by size.
    return QString::fromUtf8(file.readAll());
}

// Counts in f_frsize units, which is what statvfs gives its block totals in. The available figure
// uses f_bavail, the blocks open to ordinary users, so it can be less than all the free space. On
// failure neither output is written, so callers must test the result first.
bool fileSystemOf(const QString& path, qint64* total, qint64* available) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *total = qint64(info.f_frsize) * qint64(info.f_blocks);
    *available = qint64(info.f_frsize) * qint64(info.f_bavail);
    return true;
}

qint64 installedMemoryBytes() {
    return ZQSystemText::memTotalBytesFromMeminfo(readText(QStringLiteral("/proc/meminfo")));
}
} // namespace

QString ZQDeviceInfo::appVersionString() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(ZQ_SHORT_VERSION) : version;
}

QString ZQDeviceInfo::buildAppVersionString() {
    return QStringLiteral(ZQ_BUILD_NUMBER);
}

QString ZQDeviceInfo::bundleIdentifier() {
    const QString desktopName = QGuiApplication::desktopFileName();
    return desktopName.isEmpty() ? QCoreApplication::applicationName() : desktopName;
}

QString ZQDeviceInfo::versionCode() {
    return versionCode(buildAppVersionString());
}

QString ZQDeviceInfo::versionCode(const QString& buildVersion) {
    return QString::number(packedVersion(buildVersion));
}

qint64 ZQDeviceInfo::packedVersion(const QString& buildVersion) {
    const QStringList parts = buildVersion.split(QLatin1Char('.'));
    qint64 code = 0;
    for (int i = 0; i < 4; ++i) {
        // The integer value of the part's leading digits, as the platform reads version parts.
        const QString part = parts.value(i).trimmed();
        qsizetype at = 0;
        const bool negative = at < part.size() && part[at] == '-';
        if (at < part.size() && (part[at] == '+' || part[at] == '-'))
            ++at;
        qint64 value = 0;
        // Digits are taken only while the value is below 2^32, so it ends under about 4.3e10. Even
        // multiplied by 2^24 for the first part, that still fits in 64 bits.
        for (; at < part.size() && part[at] >= '0' && part[at] <= '9' && value < (qint64(1) << 32); ++at)
            value = value * 10 + (part[at].unicode() - '0');
        // Multiplied rather than shifted because the value may be negative, and shifting a
        // negative number left is undefined before C++20.
        code += (negative ? -value : value) * (qint64(1) << (8 * (3 - i)));
    }
    return code;
}

QString ZQDeviceInfo::deviceUDID(QSettings& settings) {
    // Callers racing on the very first call must all get the one stored id.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    // Picks up an id that another process may have stored since these settings were loaded. The
    // second sync below writes a new id out before the lock is released, so the next caller finds
    // it even through another QSettings object.
    settings.sync();
    QString id = settings.value(QLatin1String(ZQUserDefaultsKeys::DeviceId)).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        settings.setValue(QLatin1String(ZQUserDefaultsKeys::DeviceId), id);
        settings.sync();
    }
    return id;
}

QString ZQDeviceInfo::machineModel() {
    auto raw = [](const char* path) {
        QFile file{QString::fromLatin1(path)};
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Both sources are read each time; one that can't be opened gives an empty value, and the
    // overload then moves on to the next choice.
    return machineModel(ZQSystemText::sysfsValue(raw("/sys/class/dmi/id/product_name")),
                        ZQSystemText::sysfsValue(raw("/sys/firmware/devicetree/base/model")));
}

QString ZQDeviceInfo::machineModel(const QString& dmiProductName, const QString& deviceTreeModel) {
    if (!dmiProductName.isEmpty())
        return dmiProductName;
    if (!deviceTreeModel.isEmpty())
        return deviceTreeModel;
    // The collector expects a macOS name when the model is unknown.
    return QStringLiteral("Mac OS X");
}

QString ZQDeviceInfo::getCurrentDeviceModel() {
    struct utsname names {};
    if (uname(&names) != 0)
        return deviceModelName(QString());
    return deviceModelName(QString::fromUtf8(names.machine));
}

// A name outside the table comes back unchanged, so "aarch64" stays "aarch64" while "x86_64"
// becomes "iPhone Simulator". An empty name, as after a failed uname, stays empty.
QString ZQDeviceInfo::deviceModelName(const QString& machine) {
    static const QHash<QString, QString> models = {
        {"iPad1,1", "iPad 1G (A1219/A1337)"},
        {"iPad2,1", "iPad 2 (A1395)"},
        {"iPad2,2", "iPad 2 (A1396)"},
        {"iPad2,3", "iPad 2 (A1397)"},
        {"iPad2,4", "iPad 2 (A1395+New Chip)"},
        {"iPad2,5", "iPad Mini 1G (A1432)"},
        {"iPad2,6", "iPad Mini 1G (A1454)"},
        {"iPad2,7", "iPad Mini 1G (A1455)"},
        {"iPad3,1", "iPad 3 (A1416)"},
        {"iPad3,2", "iPad 3 (A1403)"},
        {"iPad3,3", "iPad 3 (A1430)"},
        {"iPad3,4", "iPad 4 (A1458)"},
        {"iPad3,5", "iPad 4 (A1459)"},
        {"iPad3,6", "iPad 4 (A1460)"},
        {"iPad4,1", "iPad Air (A1474)"},
        {"iPad4,2", "iPad Air (A1475)"},
        {"iPad4,3", "iPad Air (A1476)"},
        {"iPad4,4", "iPad Mini 2G (A1489)"},
        {"iPad4,5", "iPad Mini 2G (A1490)"},
        {"iPad4,6", "iPad Mini 2G (A1491)"},
        {"iPad4,7", "iPad Mini 3G (A1599)"},
        {"iPad4,8", "iPad Mini 3G (A1600)"},
        {"iPad4,9", "iPad Mini 3G (A1601)"},
        {"iPad5,1", "iPad Mini 4G (A1538)"},
        {"iPad5,2", "iPad Mini 4G (A1550)"},
        {"iPad5,3", "iPad Air 2 (A1566)"},
        {"iPad5,4", "iPad Air 2 (A1567)"},
        {"iPad6,3", "iPad Pro 9.7 (A1673)"},
        {"iPad6,4", "iPad Pro 9.7 (A1674)"},
        {"iPad6,7", "iPad Pro 12.9 (A1584)"},
        {"iPad6,8", "iPad Pro 12.9 (A1652)"},
        {"iPad6,11", "iPad 5 (A1822)"},
        {"iPad6,12", "iPad 5 (A1823)"},
        {"iPad7,1", "iPad Pro 12.9 2nd (A1670)"},
        {"iPad7,2", "iPad Pro 12.9 2nd (A1821)"},
        {"iPad7,3", "iPad Pro (A1701)"},
        {"iPad7,4", "iPad Pro (A1709)"},
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPhone Simulator"},
    };
    return models.value(machine, machine);
}

double ZQDeviceInfo::usedCpu() {
    // Built on the first call and shared by all callers in the process, so whatever it keeps
    // between calls is common to them.
    static ZQProcessCpuSampler sampler;
    return sampler.usage();
}

double ZQDeviceInfo::usedMemory() {
    return ZQSystemText::residentMegabytesFromStatus(readText(QStringLiteral("/proc/self/status")));
}

QString ZQDeviceInfo::physicalMemory() {
    return physicalMemory(installedMemoryBytes());
}

QString ZQDeviceInfo::physicalMemory(qint64 bytes) {
    // The shift rounds down and the added one lifts the result: 16500000000 bytes is 15 whole GiB,
    // giving "16". A negative count is taken as 0 and gives "1".
    return QString::number((quint64(qMax<qint64>(bytes, 0)) >> 30) + 1);
}

QString ZQDeviceInfo::physicalMemorySize() {
    return physicalMemorySize(installedMemoryBytes());
}

QString ZQDeviceInfo::physicalMemorySize(qint64 bytes) {
    return QString::number(quint64(qMax<qint64>(bytes, 0)) >> 20);
}

QString ZQDeviceInfo::cpuModel() {
    return ZQSystemText::cpuModelFromCpuinfo(readText(QStringLiteral("/proc/cpuinfo")));
}

qint64 ZQDeviceInfo::getTotalDiskSize() {
    qint64 total = 0, available = 0;
    return fileSystemOf(QStringLiteral("/var"), &total, &available) ? total : -1;
}

qint64 ZQDeviceInfo::getAvailableDiskSize() {
    qint64 total = 0, available = 0;
    return fileSystemOf(QStringLiteral("/var"), &total, &available) ? available : -1;
}

QVariantMap ZQDeviceInfo::systemDiskSizeInfoByMB() {
    // The documents folder need not exist yet; its volume is that of the
    // nearest folder above it that does.
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Climbs one folder at a time, so a missing /home/u/Documents is measured through /home/u. The
    // root test ends the loop, since the root's parent is the root itself.
    while (!path.isEmpty() && !QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    qint64 total = 0, available = 0;
    // Here a failure reads as "0" for both figures, unlike the -1 of the /var methods.
    if (path.isEmpty() || !fileSystemOf(path, &total, &available))
        return systemDiskSizeInfoByMB(0, 0);
    return systemDiskSizeInfoByMB(total, available);
}

QVariantMap ZQDeviceInfo::systemDiskSizeInfoByMB(qint64 totalBytes, qint64 freeBytes) {
    return {{QStringLiteral("total"), QString::number(totalBytes >> 20)},
            {QStringLiteral("free"), QString::number(freeBytes >> 20)}};
}

QVariantMap ZQDeviceInfo::systemDiskSizeInfo() {
    const QVariantMap megabytes = systemDiskSizeInfoByMB();
    auto gigabytes = [&](const char* key) {
        // Starts from the MiB text and rounds down again: "512000" gives "500G" and "1023" gives
        // "0G". Both figures come from the one measurement taken above.
        return QStringLiteral("%1G").arg(megabytes.value(QLatin1String(key)).toString().toLongLong() / 1024);
    };
    return {{QStringLiteral("total"), gigabytes("total")}, {QStringLiteral("free"), gigabytes("free")}};
}

QString ZQDeviceInfo::isVPNConnected() {
    return ZQSystemText::socksProxyEnabled(QProcessEnvironment::systemEnvironment())
               ? QStringLiteral("true")
               : QStringLiteral("false");
}
