/*
 * Feeds fixed input to the device code's parsing, naming and classifying functions and compares
 * the results with values worked out by hand. The kernel text samples go straight into the
 * ZQSystemText parsers, and the parsed memory size goes on into ZQDeviceInfo to be formatted. The
 * network scan and the device id get a temporary directory, so they do not depend on the machine's
 * own files. A few tests query the live machine instead and check only ranges, forms or agreement
 * between calls, because exact values differ from one machine to the next.
 */
#include "network/device/AudioDeviceMac.h"
#include "network/device/ZQCameraDeviceInfo.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQPing.h"
#include "network/device/ZQSystemText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Samples of the kernel's files as they read on real machines.
const char* kCpuinfoX86 = R"(processor	: 0
vendor_id	: GenuineIntel
cpu family	: 6
model name	: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz
stepping	: 10

processor	: 1
model name	: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz
)";

// No line here has the key "model name", so the parser has to fall back to Hardware. The Model
// line names the board and must not be taken for the processor.
const char* kCpuinfoArm = R"(processor	: 0
BogoMIPS	: 108.00
Features	: fp asimd evtstrm crc32 cpuid
CPU implementer	: 0x41

Hardware	: BCM2835
Revision	: c03111
Model		: Raspberry Pi 4 Model B Rev 1.1
)";

// 8388608 kB is 8 * 1024 * 1024 kB, exactly 8 GiB, so the byte count can be compared without
// rounding.
const char* kMeminfo8GiB = R"(MemTotal:        8388608 kB
MemFree:          912344 kB
MemAvailable:    5123456 kB
)";

// VmRSS is the line wanted: 153600 / 1024 = 150. VmPeak and RssAnon are also sizes in kB and would
// give a different figure if matched by mistake.
const char* kStatus = R"(Name:	tests_network
Umask:	0022
State:	R (running)
VmPeak:	  912300 kB
VmRSS:	  153600 kB
RssAnon:	   80000 kB
)";

// A command name holding blanks and a parenthesis, as a process can choose.
const char* kSelfStat = "4242 (Web (Content) x) S 1 4242 4242 0 -1 4194560 9000 0 0 0 "
                        "300 100 0 0 20 0 12 0 1000 912300000 38400 18446744073709551615 1 1 0 0 0 0 0 "
                        "4096 0 0 0 0 17 3 0 0 0 0 0";

} // namespace

// The processor time in kSelfStat is 300 user plus 100 system ticks, and the start time is 1000
// ticks, or 10 s. These fields are found only if counting starts after the last closing
// parenthesis, because the command name itself holds blanks and parentheses.
TEST(DeviceText, ProcessorAndMemoryFiguresFromKernelText) {
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo(kCpuinfoX86), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo(kCpuinfoArm), "BCM2835");
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo("processor : 0\n"), "");

    const qint64 bytes = ZQSystemText::memTotalBytesFromMeminfo(kMeminfo8GiB);
    EXPECT_EQ(bytes, 8LL << 30);
    // The same 8589934592 bytes read as 9 in one figure and as 8192 in the other, which counts
    // units of 1048576 bytes. The first is therefore not the second divided by 1024.
    EXPECT_EQ(ZQDeviceInfo::physicalMemory(bytes), "9");
    EXPECT_EQ(ZQDeviceInfo::physicalMemorySize(bytes), "8192");
    // A missing MemTotal gives -1, while a missing VmRSS below gives 0.0, so the two failures have
    // to be tested for differently.
    EXPECT_EQ(ZQSystemText::memTotalBytesFromMeminfo("MemFree: 1 kB\n"), -1);

    EXPECT_DOUBLE_EQ(ZQSystemText::residentMegabytesFromStatus(kStatus), 150.0);
    EXPECT_DOUBLE_EQ(ZQSystemText::residentMegabytesFromStatus("Name: x\n"), 0.0);

    // 400 ticks of processor time (4 s at 100 Hz) over a life of 110 - 10 = 100 s.
    EXPECT_DOUBLE_EQ(ZQSystemText::processCpuPercent(kSelfStat, "110.00 400.00\n", 100), 4.0);
    // Unreadable text in either argument gives -1, which cannot be confused with a real load.
    EXPECT_EQ(ZQSystemText::processCpuPercent("garbage", "110.00 400.00\n", 100), -1);
    EXPECT_EQ(ZQSystemText::processCpuPercent(kSelfStat, "", 100), -1);
}

// These values come from the running machine, so the test can only rule out impossible ones.
TEST(DeviceText, LiveFiguresOfThisProcessAreSane) {
    EXPECT_GT(ZQDeviceInfo::usedMemory(), 1.0);
    EXPECT_GE(ZQDeviceInfo::usedCpu(), 0.0);
    EXPECT_GT(ZQDeviceInfo::physicalMemorySize().toLongLong(), 0);
    EXPECT_GT(ZQDeviceInfo::getTotalDiskSize(), 0);
    // A full disk has nothing available, so zero passes here but not for the total.
    EXPECT_GE(ZQDeviceInfo::getAvailableDiskSize(), 0);
    const QVariantMap disk = ZQDeviceInfo::systemDiskSizeInfoByMB();
    EXPECT_GT(disk.value("total").toString().toLongLong(), 0);
}

// Each part takes one byte, the first being the highest: 1.2.3 is 1 * 16777216 + 2 * 65536 + 3 *
// 256 = 16909056. A part that is missing or not a number counts as 0 but keeps its place, and a
// fifth part is ignored.
TEST(DeviceInfo, VersionCodePacksFourParts) {
    const QList<std::pair<const char*, const char*>> cases = {
        {"1.2.3", "16909056"},
        {"1.2.3.4", "16909060"},
        {"1.x.3", "16777984"},
        {"1.2.3.4.5", "16909060"},
        {"", "0"},
    };
    for (const auto& [version, code] : cases)
        EXPECT_EQ(ZQDeviceInfo::versionCode(version), QString(code)) << version;
}

TEST(DeviceInfo, ModelNames) {
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("x86_64"), "iPhone Simulator");
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("iPad6,7"), "iPad Pro 12.9 (A1584)");
    // An identifier without a table entry comes back unchanged.
    EXPECT_EQ(ZQDeviceInfo::deviceModelName("aarch64"), "aarch64");
    // The first name wins when it is not empty, then the second, and the fixed text is used when
    // both are empty.
    EXPECT_EQ(ZQDeviceInfo::machineModel("Latitude 7490", "ignored"), "Latitude 7490");
    EXPECT_EQ(ZQDeviceInfo::machineModel("", "Raspberry Pi 4 Model B Rev 1.1"),
              "Raspberry Pi 4 Model B Rev 1.1");
    EXPECT_EQ(ZQDeviceInfo::machineModel("", ""), "Mac OS X");
    // The length 15 takes in the explicit zero byte after the 14 characters, and that byte must
    // not end up in the result.
    EXPECT_EQ(ZQSystemText::sysfsValue(QByteArray("Raspberry Pi 4\0", 15)), "Raspberry Pi 4");
}

// Eight threads ask for the id while the settings file does not exist yet. If checking for an id
// and storing a new one were not a single step, two threads could each make their own.
TEST(DeviceInfo, DeviceIdIsMadeOnceEvenWhenFirstCallsRace) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    QStringList ids(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < ids.size(); ++i) {
        // QSettings objects may not be shared between threads without locking, so each thread
        // opens its own on the same file. The index is captured by value because the loop goes on
        // changing i.
        threads.emplace_back([&, i] {
            QSettings settings(file, QSettings::IniFormat);
            ids[i] = ZQDeviceInfo::deviceUDID(settings);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // 36 characters is a UUID with its dashes but without braces, which would make it 38.
    EXPECT_EQ(ids.first().size(), 36);
    EXPECT_EQ(ids.first(), ids.first().toUpper());
    EXPECT_EQ(ids.count(ids.first()), ids.size());
    // A new object on the same file shows that the id was stored, and a later call returns the
    // stored one.
    QSettings settings(file, QSettings::IniFormat);
    EXPECT_EQ(settings.value("OSTRELUUID").toString(), ids.first());
    EXPECT_EQ(ZQDeviceInfo::deviceUDID(settings), ids.first());
}

TEST(DeviceInfo, DiskFiguresInMegabytesAndGigabytes) {
    // Partial megabytes are dropped, not rounded: 12345 bytes over 500 GiB still give 512000, and
    // one byte short of 3 MiB gives 2.
    const QVariantMap mb = ZQDeviceInfo::systemDiskSizeInfoByMB((500LL << 30) + 12345, (3LL << 20) - 1);
    EXPECT_EQ(mb.value("total").toString(), "512000");
    EXPECT_EQ(mb.value("free").toString(), "2");
}

// The scheme matters as well as the variable: all_proxy counts with a socks address but not with
// an http one. Both spellings of the name, upper and lower case, appear in the cases.
TEST(DeviceInfo, ProxyFlagFollowsSocksSettings) {
    const QList<std::tuple<const char*, const char*, const char*>> cases = {
        {"none", "", "false"},
        {"socks_proxy", "socks5://127.0.0.1:1080", "true"},
        {"ALL_PROXY", "socks5h://127.0.0.1:1080", "true"},
        {"all_proxy", "http://proxy:3128", "false"},
        {"http_proxy", "http://proxy:3128", "false"},
    };
    for (const auto& [name, value, expected] : cases) {
        QProcessEnvironment environment;
        // An empty value means the variable is left out altogether, not set to an empty string.
        if (*value)
            environment.insert(name, value);
        EXPECT_EQ(ZQSystemText::socksProxyEnabled(environment) ? "true" : "false", QString(expected)) << name;
    }
}

// The name can outweigh the type: iPhone USB has type Ethernet yet counts as WIFI, while the other
// USB adapters count as LAN. LAN comes before WIFI whatever the order of the active list, and
// entries within a group are joined by a slash. An active interface that is nameless or not in the
// list adds nothing.
TEST(NetworkType, ClassifiesActiveInterfacesByKind) {
    auto iface = [](const QString& name, const QString& bsd, const QString& type) {
        QVariantMap entry{{"name", name}, {"bsd", bsd}};
        // Bluetooth PAN goes in without a type key, which is reported as "unkown".
        if (!type.isEmpty())
            entry.insert("type", type);
        return entry;
    };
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
    for (const Case& c : cases) {
        const QString result = ZQDeviceInfo::checkDevice(c.active, c.interfaces);
        EXPECT_EQ(result, c.expected) << c.active.join(",").toStdString();
    }
    // "LAN" is also found inside the combined form, so both flags hold there.
    EXPECT_TRUE(QString("LAN(Ethernet,Ethernet)#WIFI(Wi-Fi,IEEE80211)").contains("WIFI"));
}

// Builds a small copy of the sysfs layout, with links where the kernel has them, so that the scan
// can be run on known hardware.
TEST(NetworkType, ScansHardwareInterfacesFromSysfs) {
    QTemporaryDir root;
    QDir dir(root.path());
    auto addInterface = [&](const QString& name, int index, const QString& type, const QString& subsystem,
                            const QString& driver, bool wireless) {
        const QString devicePath = root.filePath("devices/" + name);
        dir.mkpath("class/net/" + name);
        const QDir iface(root.filePath("class/net/" + name));
        // ASSERT_TRUE returns only from this lambda, so a failed open is recorded but the
        // remaining steps still run.
        auto write = [&](const QString& file, const QByteArray& text) {
            QFile f(iface.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text + "\n");
        };
        write("ifindex", QByteArray::number(index));
        write("type", type.toUtf8());
        // The mere presence of this directory marks an interface as Wi-Fi; its type file holds 1
        // just like a wired one.
        if (wireless)
            dir.mkpath("class/net/" + name + "/wireless");
        // A null subsystem stands for a virtual interface: it gets no device link, and the scan is
        // expected to leave it out.
        if (subsystem.isNull())
            return;
        dir.mkpath("devices/" + name);
        dir.mkpath("bus/" + subsystem);
        dir.mkpath("drivers/" + driver);
        // The scan can follow device, then subsystem or driver, and read the kind from the last
        // part of the link's target.
        QFile::link(devicePath, iface.filePath("device"));
        QFile::link(root.filePath("bus/" + subsystem), devicePath + "/subsystem");
        QFile::link(root.filePath("drivers/" + driver), devicePath + "/driver");
    };
    // The interfaces are added out of index order on purpose, since the result has to be sorted by
    // ifindex.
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
    // Both usb interfaces share a subsystem, so the driver has to tell them apart: rndis_host is
    // tethering, r8152 an adapter. docker0 and lo are missing because they have no device link.
    EXPECT_EQ(described, (QStringList{"enp3s0|Ethernet|Ethernet", "wlp2s0|Wi-Fi|IEEE80211",
                                      "enx00e04c|USB Ethernet|Ethernet", "usb0|USB Tethering|Ethernet",
                                      "bnep0|Bluetooth PAN|Ethernet"}));

    // docker0 is active but was not found by the scan, so it does not show up in the text.
    EXPECT_EQ(ZQDeviceInfo::checkDevice({"usb0", "enx00e04c", "docker0"}, found),
              "LAN(USB Ethernet,Ethernet)#WIFI(USB Tethering,Ethernet)");
}

TEST(Ping, MeanReplyTimeOverThreeProbes) {
    const QList<std::pair<const char*, double>> cases = {
        {"64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=30.0 ms\n", 10.0},
        {"PING a (1.2.3.4)\n64 bytes: time=23.4 ms\n64 bytes: time=20.1 ms\n64 bytes: time=21.0 ms\n"
         "rtt min/avg/max/mdev = 20.1/21.5/23.4/1.4 ms\n",
         21.5},
        {"64 bytes: time=23.4 ms\nRequest timeout for icmp_seq 1\n64 bytes: time=20.1 ms\n", 0.0},
        {"", 0.0},
    };
    for (const auto& [output, mean] : cases)
        EXPECT_NEAR(ZQPing::meanReplyTime(output), mean, 1e-9) << output;
}

// A leading dash would be read as an option by the tool, so it is refused, as are blanks, shell
// characters and an empty name. A dash further in is fine, and so are the colons and percent sign
// of a scoped IPv6 address.
TEST(Ping, HostNeverReachesTheToolAsAnOption) {
    for (const char* host : {"-f", "--help", "a b", "$(reboot)", "host;ls", ""})
        EXPECT_FALSE(ZQPing::isPingableHost(host)) << host;
    for (const char* host : {"example.com", "10.0.0.1", "fe80::1%eth0", "my-host_1"})
        EXPECT_TRUE(ZQPing::isPingableHost(host)) << host;
    EXPECT_EQ(ZQPing::getPingResutlWith("-f", 1000), "");
}

TEST(Ping, MeasuresLoopbackWithTheSystemTool) {
    if (QStandardPaths::findExecutable("ping").isEmpty())
        GTEST_SKIP() << "no ping tool";
    const QString output = ZQPing::getPingResutlWith("127.0.0.1", 1000);
    // Some systems, such as containers, forbid ping, and that is no failure of the code under
    // test.
    if (output.isEmpty())
        GTEST_SKIP() << "ping is not allowed here";
    EXPECT_EQ(output.count("time="), 3) << output.toStdString();
    EXPECT_GT(ZQPing::pingWith("127.0.0.1", 1000), 0.0);
}

// The list holds one more entry than there are devices, as the default is put in front and also
// keeps its ordinary place: 1 + 2 = 3.
TEST(AudioDevices, DefaultDeviceIsListedFirstAndAgainAtItsPlace) {
    const AudioDeviceMac::Device mic{"Built-in Microphone", "alsa_input.pci-0000_00_1f.3.analog-stereo"};
    const AudioDeviceMac::Device headset{"USB Headset", "alsa_input.usb-headset"};
    QList<AudioDeviceMac::Device> entries;
    ASSERT_EQ(AudioDeviceMac::listEntries(mic, {mic, headset}, &entries, AudioDeviceMac::MaxDevices), 3);

    char name[AudioDeviceMac::NameSize];
    char guid[AudioDeviceMac::NameSize];
    const QStringList expected = {"default (Built-in Microphone)", "Built-in Microphone", "USB Headset"};
    for (int i = 0; i < expected.size(); ++i) {
        // Clearing both buffers keeps text from the previous round out of the comparison.
        std::memset(name, 0, sizeof name);
        std::memset(guid, 0, sizeof guid);
        ASSERT_EQ(AudioDeviceMac::nameEntry(entries, true, uint16_t(i), name, guid), 0);
        EXPECT_EQ(QString::fromUtf8(name), expected[i]);
    }
    // The buffer still holds the id written in the last round, that of the headset.
    EXPECT_STREQ(guid, "alsa_input.usb-headset");
    EXPECT_EQ(AudioDeviceMac::nameEntry(entries, true, 3, name, guid), -1);

    // No device at all, no default, and more than the list can hold.
    EXPECT_EQ(AudioDeviceMac::listEntries(mic, {}, &entries, 64), 0);
    EXPECT_EQ(AudioDeviceMac::listEntries({}, {headset}, &entries, 64), 1);
    // 64 devices plus the default make 65 entries, one over the limit, and the call fails instead
    // of cutting the list.
    EXPECT_EQ(AudioDeviceMac::listEntries(mic, QList<AudioDeviceMac::Device>(64, headset), &entries, 64), -1);
}

TEST(AudioDevices, LongNamesAreCutWholeCharactersAndTerminated) {
    const QString longName = QString(60, QChar(0x9EA6)); // 180 bytes of UTF-8
    QList<AudioDeviceMac::Device> entries{{longName, "id"}};
    char name[AudioDeviceMac::NameSize];
    std::memset(name, 0, sizeof name);
    // The id buffer may be null when only the name is wanted.
    ASSERT_EQ(AudioDeviceMac::nameEntry(entries, false, 0, name, nullptr), 0);
    EXPECT_EQ(name[AudioDeviceMac::NameSize - 1], '\0');
    // Each character takes 3 bytes, so 42 fill 126 bytes and a 43rd would need 129. Cutting in the
    // middle of one would leave invalid UTF-8.
    EXPECT_EQ(QString::fromUtf8(name), QString(42, QChar(0x9EA6)));
}

// The count is one past the last valid index, so the test also holds on a machine without cameras,
// where it is 0.
TEST(Cameras, AnIndexOutsideTheCurrentListGivesNoDevice) {
    const int count = ZQCameraDeviceInfo::captureDeviceCount();
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForIndex(count).isNull());
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForIndex(-1).isNull());
    EXPECT_EQ(ZQCameraDeviceInfo::deviceNameForIndex(count), "");
    EXPECT_EQ(ZQCameraDeviceInfo::deviceUniqueIdForIndex(count), "");
    // -1 means no such device, which keeps it apart from a yes or no answer.
    EXPECT_EQ(ZQCameraDeviceInfo::deviceIsFrontFacingForIndex(count), -1);
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForUniqueId("no such camera").isNull());
}

TEST(NetworkType, LiveValueHasOneOfTheReportedForms) {
    const QString type = ZQDeviceInfo::networkType();
    // Names may not contain parentheses in this pattern, and the combined form is accepted only
    // with LAN first.
    static const QRegularExpression form(R"(^(UNKOWN|LAN\([^()]*\)(#WIFI\([^()]*\))?|WIFI\([^()]*\))$)");
    EXPECT_TRUE(form.match(type).hasMatch()) << type.toStdString();
    // The combined form counts as Wi-Fi too, even though a cable is also in use.
    EXPECT_EQ(ZQDeviceInfo::isWifi(), type.contains("WIFI"));
    RecordProperty("networkType", type.toStdString());
}
