#include "ZQPingReport.h"

#include <QRegularExpression>

ZQPingReport ZQPingReport::parse(const QString& standardOutput, const QString& standardError) {
    static const QRegularExpression replyLine(
        QStringLiteral(R"(bytes from .*icmp_seq=(\d+) ttl=(\d+) time=(\d+(?:\.\d+)?) ms)"));
    static const QRegularExpression statisticsLine(
        QStringLiteral(R"(^(\d+) packets transmitted, (\d+) received)"));

    ZQPingReport report;
    for (const QString& line : standardOutput.split('\n')) {
        if (const auto reply = replyLine.match(line); reply.hasMatch()) {
            report.replies.append(
                {reply.captured(1).toInt(), reply.captured(2).toInt(), reply.captured(3).toDouble()});
        } else if (const auto statistics = statisticsLine.match(line); statistics.hasMatch()) {
            report.transmitted = statistics.captured(1).toInt();
            report.received = statistics.captured(2).toInt();
        }
    }
    for (const QString& line : standardError.split('\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (report.error.isEmpty())
            report.error = text;
        if (text.endsWith(QLatin1String("Name or service not known")) ||
            text.endsWith(QLatin1String("Temporary failure in name resolution")) ||
            text.endsWith(QLatin1String("No address associated with hostname")))
            report.unresolvedHost = true;
    }
    return report;
}

std::optional<double> ZQPingReport::replyTime(int sequence) const {
    for (const ZQPingReply& reply : replies) {
        if (reply.sequence == sequence)
            return reply.timeMs;
    }
    return std::nullopt;
}
