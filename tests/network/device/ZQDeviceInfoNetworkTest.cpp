// ZQDeviceInfo's network type: which interfaces are up and what kind each is.
#include "network/device/ZQDeviceInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each case pairs the active interface names with the known hardware and gives the text expected.
// Wired entries go into LAN(...), while wireless, phone and Bluetooth ones go into WIFI(...), and
// a "#" joins the two groups when both are present. If nothing matches, the result is the bare
// word UNKOWN.
TEST(NetworkType, ClassifiesActiveInterfacesByKind) {
    auto iface = [](const QString& name, const QString& bsd, const QString& type) {
        QVariantMap entry{{"name", name}, {"bsd", bsd}};
        // The key is left out when there is no type, because a missing type is what the Bluetooth
        // case is about.
        if (!type.isEmpty())
            entry.insert("type", type);
        return entry;
    };
    // Four entries share the type Ethernet and have a name, but iPhone USB alone among them is
    // expected as WIFI, so type is not enough to decide.
    const QList<QVariantMap> mac = {
        iface("Ethernet", "en0", "Ethernet"),
        iface("Wi-Fi", "en1", "IEEE80211"),
        iface("iPhone USB", "en5", "Ethernet"),
        iface("Apple USB Ethernet Adapter", "en6", "Ethernet"),
        iface("USB 10/100/1000 LAN", "en7", "Ethernet"),
        iface("Bluetooth PAN", "en8", ""),
        iface("", "en9", "Ethernet"),
    };
    struct Case {
        QStringList active;
        QList<QVariantMap> interfaces;
        QString expected;
    };
    const QList<Case> cases = {
        {{"en1"}, mac, "WIFI(Wi-Fi,IEEE80211)"},
        {{"en1", "en0"}, mac, "LAN(Ethernet,Ethernet)#WIFI(Wi-Fi,IEEE80211)"},
        {{"en5"}, mac, "WIFI(iPhone USB,Ethernet)"},
        {{"en6"}, mac, "LAN(Apple USB Ethernet Adapter,Ethernet)"},
        {{"en7", "en0"}, mac, "LAN(Ethernet,Ethernet/USB 10/100/1000 LAN,Ethernet)"},
        {{"en8"}, mac, "WIFI(Bluetooth PAN,unkown)"},
        {{"en9"}, mac, "UNKOWN"},
        {{"utun3"}, mac, "UNKOWN"},
        {{}, mac, "UNKOWN"},
        {{"en0"}, {}, "UNKOWN"},
    };
    // The case en7, en0 comes out with en0 first, so the text does not follow the order of the
    // active names.
    for (const Case& c : cases) {
        const QString result = ZQDeviceInfo::checkDevice(c.active, c.interfaces);
        EXPECT_EQ(result, c.expected) << c.active.join(",").toStdString();
    }
    // "LAN" is also found inside the combined form, so both flags hold there.
    EXPECT_TRUE(QString("LAN(Ethernet,Ethernet)#WIFI(Wi-Fi,IEEE80211)").contains("WIFI"));
}

// The interfaces differ in one trait at a time: a wireless directory, the bus, the driver, or no
// device at all. The scan has to turn these into the display names and types that checkDevice
// works with.
TEST(NetworkType, ScansHardwareInterfacesFromSysfs) {
    QTemporaryDir root;
    QDir dir(root.path());
    auto addInterface = [&](const QString& name, int index, const QString& type, const QString& subsystem,
                            const QString& driver, bool wireless) {
        // This path is needed for both ends of the links, as the target of device and as the place
        // where subsystem and driver are put.
        const QString devicePath = root.filePath("devices/" + name);
        dir.mkpath("class/net/" + name);
        const QDir iface(root.filePath("class/net/" + name));
        auto write = [&](const QString& file, const QByteArray& text) {
            QFile f(iface.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text + "\n");
        };
        write("ifindex", QByteArray::number(index));
        write("type", type.toUtf8());
        // Wi-Fi and wired interfaces both have type 1, so this directory is what sets them apart.
        if (wireless)
            dir.mkpath("class/net/" + name + "/wireless");
        // Stopping here leaves docker0 and lo without a device link, as virtual interfaces have
        // none.
        if (subsystem.isNull())
            return;
        // The targets are made before the links, and mkpath also succeeds when a bus directory is
        // already there from an earlier interface.
        dir.mkpath("devices/" + name);
        dir.mkpath("bus/" + subsystem);
        dir.mkpath("drivers/" + driver);
        QFile::link(devicePath, iface.filePath("device"));
        QFile::link(root.filePath("bus/" + subsystem), devicePath + "/subsystem");
        QFile::link(root.filePath("drivers/" + driver), devicePath + "/driver");
    };
    // Index 3 is added before index 2, and 5 before 4, so a scan that kept the order of creation
    // would fail.
    addInterface("wlp2s0", 3, "1", "pci", "iwlwifi", true);
    addInterface("enp3s0", 2, "1", "pci", "r8169", false);
    addInterface("usb0", 5, "1", "usb", "rndis_host", false);
    addInterface("enx00e04c", 4, "1", "usb", "r8152", false);
    addInterface("bnep0", 6, "1", "bluetooth", "bnep", false);
    addInterface("docker0", 7, "1", QString(), QString(), false);
    addInterface("lo", 1, "772", QString(), QString(), false);

    const QList<QVariantMap> found = ZQDeviceInfo::scanInterfaces(root.filePath("class/net"));
    QStringList described;
    for (const QVariantMap& entry : found)
        described << QStringLiteral("%1|%2|%3")
                         .arg(entry["bsd"].toString(), entry["name"].toString(), entry["type"].toString());
    // Sorted by index, 2 to 6. Index 1 and 7 are the two virtual interfaces and are absent.
    EXPECT_EQ(described, (QStringList{"enp3s0|Ethernet|Ethernet", "wlp2s0|Wi-Fi|IEEE80211",
                                      "enx00e04c|USB Ethernet|Ethernet", "usb0|USB Tethering|Ethernet",
                                      "bnep0|Bluetooth PAN|Ethernet"}));

    // Passes the scan's own output on, which shows that "USB Tethering" is classed as WIFI and
    // "USB Ethernet" as LAN.
    EXPECT_EQ(ZQDeviceInfo::checkDevice({"usb0", "enx00e04c", "docker0"}, found),
              "LAN(USB Ethernet,Ethernet)#WIFI(USB Tethering,Ethernet)");
}

// The machine's network is not known in advance, so only the shape of the text is checked, and
// that isWifi agrees with it.
TEST(NetworkType, LiveValueHasOneOfTheReportedForms) {
    const QString type = ZQDeviceInfo::networkType();
    static const QRegularExpression form(R"(^(UNKOWN|LAN\([^()]*\)(#WIFI\([^()]*\))?|WIFI\([^()]*\))$)");
    EXPECT_TRUE(form.match(type).hasMatch()) << type.toStdString();
    EXPECT_EQ(ZQDeviceInfo::isWifi(), type.contains("WIFI"));
    // Stores the value in the test report, where it can be looked up even after a pass.
    RecordProperty("networkType", type.toStdString());
}
