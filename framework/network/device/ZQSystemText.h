#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

// Readers of the kernel's text files (/proc, /sys). They take the text, not
// the file, so that every figure can be checked against a fixed sample.
namespace ZQSystemText {

// "model name" of /proc/cpuinfo (x86), else the first of "Hardware", "cpu
// model" or "Model" (other architectures); empty when none is there.
QString cpuModelFromCpuinfo(const QString& cpuinfo);

// "MemTotal" of /proc/meminfo in bytes; -1 when missing.
qint64 memTotalBytesFromMeminfo(const QString& meminfo);

// "MemAvailable" of /proc/meminfo in bytes: what can be had without
// swapping; -1 when missing.
qint64 memAvailableBytesFromMeminfo(const QString& meminfo);

// "VmRSS" of /proc/self/status in MiB (with fraction); 0 when missing.
double residentMegabytesFromStatus(const QString& status);

// Per processor, in /proc/stat order, four tick counters: user, system (with
// interrupt time), idle (with I/O wait) and nice. Empty when there is none.
QList<quint64> perCpuTicksFromStat(const QString& stat);

// The text of a sysfs or device-tree value without its trailing NULs and blanks.
QString sysfsValue(const QByteArray& raw);

// Whether the environment names a SOCKS proxy for every connection, the
// nearest thing on Linux to a system-wide SOCKS setting.
bool socksProxyEnabled(const QProcessEnvironment& environment);

} // namespace ZQSystemText
