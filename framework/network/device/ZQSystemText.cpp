/*
 * Turns the text of kernel files and the proxy environment into plain figures and strings. The
 * readers of "key : value" files share one line lookup, and the memory readers pass its result
 * through one unit conversion. A missing key leaves the lookup as an empty text, which each reader
 * turns into its own answer for a missing value.
 */
#include "ZQSystemText.h"

#include <QRegularExpression>
#include <QStringList>

namespace ZQSystemText {

namespace {
// The value of "key : value" lines, the first line with that key.
QString fieldValue(const QString& text, const QString& key) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The whole key must match, case included, so "Model" does not find "model name". Cutting
        // at the first colon keeps later colons in the value.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// "12345 kB" as bytes; -1 when the text is not that form.
qint64 kilobytes(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return -1;
    bool ok = false;
    const qint64 number = parts.first().toLongLong(&ok);
    if (!ok || number < 0)
        return -1;
    // "12345 kB" gives 12641280; a number without that unit is returned unscaled.
    return parts.size() > 1 && parts.at(1).compare(QLatin1String("kB"), Qt::CaseInsensitive) == 0
               ? number * 1024
               : number;
}
} // namespace

QString cpuModelFromCpuinfo(const QString& cpuinfo) {
    for (const char* key : {"model name", "Hardware", "cpu model", "Model"}) {
        const QString value = fieldValue(cpuinfo, QLatin1String(key));
        // A key that is present but has no value does not end the search.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

qint64 memTotalBytesFromMeminfo(const QString& meminfo) {
    return kilobytes(fieldValue(meminfo, QStringLiteral("MemTotal")));
}

qint64 memAvailableBytesFromMeminfo(const QString& meminfo) {
    return kilobytes(fieldValue(meminfo, QStringLiteral("MemAvailable")));
}

double residentMegabytesFromStatus(const QString& status) {
    const qint64 bytes = kilobytes(fieldValue(status, QStringLiteral("VmRSS")));
    return bytes < 0 ? 0.0 : double(bytes) / 1024.0 / 1024.0;
}

QList<quint64> perCpuTicksFromStat(const QString& stat) {
    // The digits keep out the "cpu" line, which sums all processors.
    static const QRegularExpression perCpu(QStringLiteral("^cpu\\d+$"));
    QList<quint64> ticks;
    const QStringList lines = stat.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 5 || !perCpu.match(fields.first()).hasMatch())
            continue;
        // user nice system idle iowait irq softirq ...; later kernels add more.
        auto field = [&](int i) { return i < fields.size() ? fields.at(i).toULongLong() : 0ULL; };
        // "cpu0 10 1 5 100 20 3 2" gives 10, 10, 120, 1.
        ticks << field(1) << field(3) + field(6) + field(7) << field(4) + field(5) << field(2);
    }
    return ticks;
}

QString sysfsValue(const QByteArray& raw) {
    QByteArray value = raw;
    // trimmed() leaves NULs in place, and they can alternate with blanks, so one loop chops both.
    while (!value.isEmpty() && (value.endsWith('\0') || QChar::isSpace(uchar(value.back()))))
        value.chop(1);
    return QString::fromUtf8(value).trimmed();
}

bool socksProxyEnabled(const QProcessEnvironment& environment) {
    for (const char* name : {"socks_proxy", "SOCKS_PROXY"}) {
        if (!environment.value(QLatin1String(name)).trimmed().isEmpty())
            return true;
    }
    // These variables can name other kinds of proxy, so only a value that starts with "socks", as
    // "socks5" does, counts.
    for (const char* name : {"all_proxy", "ALL_PROXY"}) {
        if (environment.value(QLatin1String(name))
                .trimmed()
                .startsWith(QLatin1String("socks"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace ZQSystemText
