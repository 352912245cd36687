// The network-type part of ZQDeviceInfo.
#include "ZQDeviceInfo.h"

#include "ZQSystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSet>
#include <algorithm>

namespace {
// The keys tie the scan to checkDevice: an entry built with other keys would match no active name
// there.
const QString kName = QStringLiteral("name");
const QString kBsd = QStringLiteral("bsd");
const QString kType = QStringLiteral("type");

QString readValue(const QDir& dir, const QString& file) {
    QFile f(dir.filePath(file));
    return f.open(QIODevice::ReadOnly) ? ZQSystemText::sysfsValue(f.readAll()) : QString();
}

QString linkTarget(const QDir& dir, const QString& link) {
    // Gives just the last part of the link's target, so a subsystem link to /sys/bus/usb gives
    // "usb". A missing link gives empty text, which matches none of the names tested by the
    // callers.
    return QFileInfo(QFileInfo(dir.filePath(link)).symLinkTarget()).fileName();
}

// Drivers of phones and modems that share their mobile link over USB.
bool isTetheringDriver(const QString& driver) {
    // These names decide between "USB Tethering" and "USB Ethernet", and through that whether
    // checkDevice lists the link under WIFI or LAN.
    static const QSet<QString> drivers = {"rndis_host", "ipheth",   "cdc_ncm",
                                          "cdc_mbim",   "qmi_wwan", "cdc_eem"};
    return drivers.contains(driver);
}

// Display name and type of one hardware interface, worded as the reports
// expect: "Wi-Fi"/"IEEE80211", "Ethernet", a USB adapter or tethered phone,
// Bluetooth.
QVariantMap describeInterface(const QDir& dir, const QString& name) {
    const QString subsystem = linkTarget(dir, QStringLiteral("device/subsystem"));
    QString display = name;
    QString type;
    // Tested before the subsystem, because a Wi-Fi adapter plugged into USB also has the subsystem
    // "usb" and would otherwise be named as USB Ethernet.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("wireless"))) ||
        QFileInfo::exists(dir.filePath(QStringLiteral("phy80211")))) {
        display = QStringLiteral("Wi-Fi");
        type = QStringLiteral("IEEE80211");
    } else if (subsystem == QLatin1String("bluetooth")) {
        display = QStringLiteral("Bluetooth PAN");
        type = QStringLiteral("Ethernet");
    } else if (subsystem == QLatin1String("usb")) {
        const bool tethering = isTetheringDriver(linkTarget(dir, QStringLiteral("device/driver")));
        display = tethering ? QStringLiteral("USB Tethering") : QStringLiteral("USB Ethernet");
        type = QStringLiteral("Ethernet");
    } else if (readValue(dir, QStringLiteral("type")) == QLatin1String("1")) {
        display = QStringLiteral("Ethernet");
        type = QStringLiteral("Ethernet");
    } else if (readValue(dir, QStringLiteral("type")) == QLatin1String("512")) {
        // Only the type is set here, so the display name stays the interface name, such as "ppp0".
        type = QStringLiteral("PPP");
    }
    QVariantMap entry{{kName, display}, {kBsd, name}};
    // An interface that matched no case gets no type key at all; checkDevice then prints its own
    // word for the absent type.
    if (!type.isEmpty())
        entry.insert(kType, type);
    return entry;
}
} // namespace

// Joins the two halves: the interfaces that hold an address now, and the hardware found in sysfs.
// With wired and Wi-Fi links both active the text is
// "LAN(Ethernet,Ethernet)#WIFI(Wi-Fi,IEEE80211)".
QString ZQDeviceInfo::networkType() {
    return checkDevice(getDeivceType(), scanInterfaces());
}

bool ZQDeviceInfo::isWifi() {
    // Tethered phones and Bluetooth links also count, since checkDevice puts them in the WIFI
    // group.
    return networkType().contains(QLatin1String("WIFI"));
}

bool ZQDeviceInfo::isWLAN() {
    // Can be true together with isWifi, as the joined text holds both groups. The text for an
    // unknown network contains neither word, so both are then false.
    return networkType().contains(QLatin1String("LAN"));
}

QStringList ZQDeviceInfo::getDeivceType() {
    // A set, because an interface with several IPv4 addresses would otherwise be listed once for
    // each. The names therefore come out in no fixed order.
    QSet<QString> names;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
            interface.name() == QLatin1String("lo0"))
            continue;
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && ip.toIPv4Address() != 0)
                names.insert(interface.name());
        }
    }
    return QStringList(names.cbegin(), names.cend());
}

QList<QVariantMap> ZQDeviceInfo::scanInterfaces() {
    return scanInterfaces(QStringLiteral("/sys/class/net"));
}

QList<QVariantMap> ZQDeviceInfo::scanInterfaces(const QString& sysClassNet) {
    struct Found {
        int index;
        QVariantMap entry;
    };
    QList<Found> found;
    const QDir root(sysClassNet);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QDir dir(root.filePath(name));
        // Only interfaces backed by a device: bridges, tunnels and container
        // links are not the machine's own network hardware.
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("device"))))
            continue;
        // A missing or unreadable index becomes 0 and sorts ahead of the real ones, which start at
        // 1.
        found.append({readValue(dir, QStringLiteral("ifindex")).toInt(), describeInterface(dir, name)});
    }
    // The folder listing is sorted by name, and the stable sort keeps that order between equal
    // indexes.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.index < b.index; });
    QList<QVariantMap> interfaces;
    for (const Found& f : std::as_const(found))
        interfaces << f.entry;
    return interfaces;
}

QString ZQDeviceInfo::checkDevice(const QStringList& activeNames, const QList<QVariantMap>& interfaces) {
    const QString unknown = QStringLiteral("UNKOWN");
    if (activeNames.isEmpty() || interfaces.isEmpty())
        return unknown;
    // The outer loop runs over the interfaces, so the result follows their index order and not the
    // unordered active names. An address held only by a tunnel such as "tun0" matches no hardware
    // entry and ends as unknown.
    QList<QVariantMap> kept;
    for (const QVariantMap& interface : interfaces) {
        for (const QString& name : activeNames) {
            if (name == interface.value(kBsd).toString())
                kept << interface;
        }
    }
    if (kept.isEmpty())
        return unknown;

    // Tested before the general "USB" rule below, which would put these adapters in the wireless
    // group. "USB Ethernet" is the name describeInterface gives; "USB Tethering" is left out and
    // so falls to the wireless side.
    static const QSet<QString> wiredAdapters = {"Apple USB Ethernet Adapter", "Linksys USB3GIGV1",
                                                "USB Ethernet", "AX88179 USB 3.0 to Gigabit Ethernet"};
    QStringList wireless, wired;
    for (const QVariantMap& interface : std::as_const(kept)) {
        const QString name = interface.value(kName).toString();
        if (name.isEmpty())
            continue;
        const QString type = interface.value(kType).toString();
        const QString entry =
            QStringLiteral("%1,%2").arg(name, type.isEmpty() ? QStringLiteral("unkown") : type);
        // The order of these tests matters: the link type wins over the name, the wired names come
        // next, then USB and Bluetooth names count as wireless. Whatever is left, such as
        // "Ethernet" or a bare interface name, is wired.
        if (type == QLatin1String("IEEE80211"))
            wireless << entry;
        else if (name.contains(QLatin1String(" LAN")) || wiredAdapters.contains(name))
            wired << entry;
        else if (name.contains(QLatin1String("USB")) || name.contains(QLatin1String("Bluetooth")))
            wireless << entry;
        else
            wired << entry;
    }
    const QString wifiText = QStringLiteral("WIFI(%1)").arg(wireless.join(QLatin1Char('/')));
    const QString lanText = QStringLiteral("LAN(%1)").arg(wired.join(QLatin1Char('/')));
    if (!wireless.isEmpty() && !wired.isEmpty())
        return lanText + QLatin1Char('#') + wifiText;
    if (!wireless.isEmpty())
        return wifiText;
    if (!wired.isEmpty())
        return lanText;
    return unknown;
}
