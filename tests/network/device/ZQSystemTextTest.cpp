/*
 * Checks the parsing of Linux kernel text and proxy variables into the figures a device report
 * shows. The parsers take text as an argument, so fixed samples replace the running machine's
 * files. A missing memory figure gives -1, a missing resident size 0, and a missing processor name
 * or tick line an empty result.
 */
#include "network/device/ZQSystemText.h"
#include "DeviceTestSupport.h"
#include "network/device/ZQDeviceInfo.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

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

// Has no "model name" line, so the name must come from "Hardware" and not from the later "Model"
// line.
const char* kCpuinfoArm = R"(processor	: 0
BogoMIPS	: 108.00
Features	: fp asimd evtstrm crc32 cpuid
CPU implementer	: 0x41

Hardware	: BCM2835
Revision	: c03111
Model		: Raspberry Pi 4 Model B Rev 1.1
)";

const char* kMeminfo8GiB = R"(MemTotal:        8388608 kB
MemFree:          912344 kB
MemAvailable:    5123456 kB
)";

const char* kStatus = R"(Name:	tests_network
Umask:	0022
State:	R (running)
VmPeak:	  912300 kB
VmRSS:	  153600 kB
RssAnon:	   80000 kB
)";

} // namespace

TEST(DeviceText, ProcessorAndMemoryFiguresFromKernelText) {
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo(kCpuinfoX86), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo(kCpuinfoArm), "BCM2835");
    EXPECT_EQ(ZQSystemText::cpuModelFromCpuinfo("processor : 0\n"), "");

    const qint64 bytes = ZQSystemText::memTotalBytesFromMeminfo(kMeminfo8GiB);
    // 8388608 kB times 1024 is 8589934592 bytes, exactly 8 GiB.
    EXPECT_EQ(bytes, 8LL << 30);
    // The two texts use different units: 8589934592 / 10^9 = 8.59 rounds to "9" decimal gigabytes,
    // while dividing by 1024 twice gives "8192".
    EXPECT_EQ(ZQDeviceInfo::physicalMemory(bytes), "9");
    EXPECT_EQ(ZQDeviceInfo::physicalMemorySize(bytes), "8192");
    EXPECT_EQ(ZQSystemText::memTotalBytesFromMeminfo("MemFree: 1 kB\n"), -1);
    EXPECT_EQ(ZQSystemText::memAvailableBytesFromMeminfo(kMeminfo8GiB), 5123456LL * 1024);
    // MemFree is present here but must not be taken as a substitute for MemAvailable.
    EXPECT_EQ(ZQSystemText::memAvailableBytesFromMeminfo("MemTotal: 1 kB\nMemFree: 1 kB\n"), -1);

    // 153600 kB / 1024 = 150, taken from VmRSS and not from its neighbours VmPeak or RssAnon.
    EXPECT_DOUBLE_EQ(ZQSystemText::residentMegabytesFromStatus(kStatus), 150.0);
    EXPECT_DOUBLE_EQ(ZQSystemText::residentMegabytesFromStatus("Name: x\n"), 0.0);
}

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
        // The "none" row inserts nothing, so it tests an empty environment. In the others the
        // value's scheme decides: all_proxy with an http address stays false.
        if (*value)
            environment.insert(name, value);
        EXPECT_EQ(ZQSystemText::socksProxyEnabled(environment) ? "true" : "false", QString(expected)) << name;
    }
}

TEST(ProcessorLoad, TicksAreReadPerProcessorFromProcStat) {
    // user nice system idle iowait irq softirq steal
    const QList<quint64> ticks =
        ZQSystemText::perCpuTicksFromStat(procStat({"10 1 20 100 5 2 3 0", "7 0 3 90"}));
    // Four figures per processor: user, system, idle, nice. For the first, system is 20 + 2 irq +
    // 3 softirq = 25 and idle is 100 + 5 iowait = 105. The second line stops after idle, and its
    // absent columns count as zero.
    EXPECT_EQ(ticks, (QList<quint64>{10, 25, 105, 1, 7, 3, 90, 0}));
    EXPECT_TRUE(ZQSystemText::perCpuTicksFromStat("intr 1 2\n").isEmpty());
}
