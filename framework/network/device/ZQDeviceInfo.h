#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Facts about the application and the machine for the reports, the pre-class
// test and the media engines. Every figure is read fresh on each call; only
// the device id is kept (in the settings). Safe to call from any thread.
class ZQDeviceInfo {
public:
    // The short version users and pages see: the application's version, or the build's when none is set.
    static QString appVersionString();
    // The build number, a setting of the build apart from the short version.
    static QString buildAppVersionString();
    static QString bundleIdentifier();
    // The build number's first four parts packed a.b.c.d -> a<<24|b<<16|c<<8|d, decimal.
    static QString versionCode();
    static QString versionCode(const QString& buildVersion);
    // The same packing as a number. A part counts by its leading digits (none: 0).
    static qint64 packedVersion(const QString& buildVersion);

    // A random upper-case UUID made on the first call and kept in the user
    // defaults from then on.
    static QString deviceUDID(QSettings& settings);

    // The machine's product name from the firmware tables; "Mac OS X" when unknown.
    static QString machineModel();
    static QString machineModel(const QString& dmiProductName, const QString& deviceTreeModel);
    // The kernel's machine name through the table of known models.
    static QString getCurrentDeviceModel();
    static QString deviceModelName(const QString& machine);

    // This process's recent processor use in percent of one processor (see
    // ZQProcessCpuSampler); -1 on failure. May block for a fraction of a second.
    static double usedCpu();
    // This process's resident memory in MiB; 0 on failure.
    static double usedMemory();
    // Whole GiB plus one, and MiB, of the machine's memory, as decimal text.
    static QString physicalMemory();
    static QString physicalMemory(qint64 bytes);
    static QString physicalMemorySize();
    static QString physicalMemorySize(qint64 bytes);
    static QString cpuModel();

    // Bytes of the file system holding /var; -1 on failure.
    static qint64 getTotalDiskSize();
    static qint64 getAvailableDiskSize();
    // {"total", "free"} in MiB of the volume of the documents folder, and in
    // whole GiB as "%1G".
    static QVariantMap systemDiskSizeInfoByMB();
    static QVariantMap systemDiskSizeInfoByMB(qint64 totalBytes, qint64 freeBytes);
    static QVariantMap systemDiskSizeInfo();

    // "true" when a SOCKS proxy is set for every connection, else "false".
    static QString isVPNConnected();

    // The active hardware links by kind: "LAN(…)", "WIFI(…)", both joined by
    // "#", or "UNKOWN".
    static QString networkType();
    static bool isWifi();
    static bool isWLAN();
    // Names of the interfaces that hold a non-zero IPv4 address, loopback aside.
    static QStringList getDeivceType();
    // {"name": display name, "bsd": interface name, "type": link type} of
    // every hardware interface, in interface index order.
    static QList<QVariantMap> scanInterfaces();
    static QList<QVariantMap> scanInterfaces(const QString& sysClassNet);
    static QString checkDevice(const QStringList& activeNames, const QList<QVariantMap>& interfaces);
};
