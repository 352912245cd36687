#pragma once

#include <QList>
#include <QString>
#include <optional>

// What one run of iputils ping printed: the echo replies, the statistics and
// the error the tool gave instead of pinging.
struct ZQPingReply {
    // -1 when the line does not say.
    int sequence = -1;
    int ttl = -1;
    // 0 when the line's time is not a number.
    double timeMs = 0;
};

class ZQPingReport {
public:
    static ZQPingReport parse(const QString& standardOutput, const QString& standardError);

    // Every line that gives a reply time ("time="), in the order printed.
    QList<ZQPingReply> replies;
    // Lines that report a probe as lost ("Request timeout for icmp_seq 1"),
    // which other ping tools print where iputils stays silent.
    int timeouts = 0;
    // From the statistics line; -1 when the tool printed none (it never sent).
    int transmitted = -1;
    int received = -1;
    // The host name could not be resolved (unknown, or no working resolver).
    bool unresolvedHost = false;
    // The tool's first error line ("ping: connect: Network is unreachable").
    QString error;

    std::optional<double> replyTime(int sequence) const;
};
