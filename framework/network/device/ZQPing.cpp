#include "ZQPing.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

bool ZQPing::isPingableHost(const QString& host) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:%-]+$"));
    return !host.startsWith(QLatin1Char('-')) && plain.match(host).hasMatch();
}

QString ZQPing::getPingResutlWith(const QString& host, int timeoutMs) {
    if (!isPingableHost(host))
        return {};
    QString tool = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("ping"),
                                              {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (tool.isEmpty())
        return {};
    // This ping waits whole seconds for a reply, where the caller counts milliseconds.
    const int waitSeconds = qMax(1, (timeoutMs + 999) / 1000);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tool, {QStringLiteral("-c%1").arg(ProbeCount), QStringLiteral("-W%1").arg(waitSeconds),
                         QStringLiteral("-i0.1"), QStringLiteral("--"), host});
    if (!process.waitForStarted())
        return {};
    process.closeWriteChannel();
    // Three probes 0.1 s apart, then at most the wait for the last reply.
    const int deadline = 1000 + ProbeCount * waitSeconds * 1000;
    if (!process.waitForFinished(deadline)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

double ZQPing::pingWith(const QString& host, int timeoutMs) {
    return meanReplyTime(getPingResutlWith(host, timeoutMs));
}

double ZQPing::meanReplyTime(const QString& output) {
    static const QRegularExpression time(QStringLiteral("time=([0-9]+(?:\\.[0-9]+)?)"));
    double sum = 0;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = time.match(line);
        if (line.contains(QLatin1String("time=")))
            sum += match.hasMatch() ? match.captured(1).toDouble() : 0.0;
        else if (line.contains(QLatin1String("timeout")))
            return 0;
    }
    // Lost probes count as no time: the mean is always over every probe sent.
    return sum / ProbeCount;
}
