/*
 * Turns the text of one ping run into replies, counters and an error. Standard output is read line
 * by line, with the line's wording deciding what it counts as, and standard error separately. No
 * line depends on another, so output cut short by a kill still yields what was printed before.
 */
#include "ZQPingReport.h"

#include <QRegularExpression>

namespace {

// The -1 stands for a missing field; digits too large for an int come out as 0, as toInt gives on
// failure.
int numberAfter(const QString& line, const QRegularExpression& field) {
    const QRegularExpressionMatch match = field.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

ZQPingReply replyOf(const QString& line, qsizetype timeAt) {
    static const QRegularExpression sequence(QStringLiteral(R"(icmp_seq=(\d+))"));
    static const QRegularExpression ttl(QStringLiteral(R"(ttl=(\d+))"));
    // The number as the C library reads it; the unit after it does not matter.
    static const QRegularExpression leadingNumber(
        QStringLiteral(R"(^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)"));
    // The search starts just behind "time=", so for "time=12.3 ms" it sees "12.3 ms" and gives
    // 12.3.
    const auto time = leadingNumber.match(QStringView(line).mid(timeAt));
    return {numberAfter(line, sequence), numberAfter(line, ttl),
            time.hasMatch() ? time.captured(0).trimmed().toDouble() : 0.0};
}

} // namespace

ZQPingReport ZQPingReport::parse(const QString& standardOutput, const QString& standardError) {
    static const QRegularExpression statisticsLine(
        QStringLiteral(R"(^(\d+) packets transmitted, (\d+) received)"));
    const QLatin1String timeField("time=");

    ZQPingReport report;
    for (const QString& line : standardOutput.split('\n')) {
        // The order matters little for the iputils statistics line: it ends in "time 2003ms",
        // without "=", and so reaches the last branch.
        if (const qsizetype at = line.indexOf(timeField); at >= 0) {
            report.replies.append(replyOf(line, at + timeField.size()));
        } else if (line.contains(QLatin1String("timeout"))) {
            ++report.timeouts;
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
        // Compared at the end because the tool puts its own name and the host in front of the
        // resolver's message.
        if (text.endsWith(QLatin1String("Name or service not known")) ||
            text.endsWith(QLatin1String("Temporary failure in name resolution")) ||
            text.endsWith(QLatin1String("No address associated with hostname")))
            report.unresolvedHost = true;
    }
    return report;
}

std::optional<double> ZQPingReport::replyTime(int sequence) const {
    for (const ZQPingReply& reply : replies) {
        // With duplicate replies to one sequence number, the first printed wins.
        if (reply.sequence == sequence)
            return reply.timeMs;
    }
    return std::nullopt;
}
