/*
 * Runs a ping against a host and reduces the printed text to a mean reply time. The overloads
 * without a pinger make one for the call and forward to those that take it. pingWith gets its text
 * through getPingResutlWith and hands it to meanReplyTime.
 */
#include "ZQPing.h"

#include "network/ping/ZQPingHost.h"
#include "network/ping/ZQPingReport.h"
#include "network/ping/ZQSystemPinger.h"

bool ZQPing::isPingableHost(const QString& host) {
    return ZQPingHost::isValid(host, ZQPingHost::InterfaceScope::Allowed);
}

ZQPingRequest ZQPing::request(const QString& host, int timeoutMs) {
    ZQPingRequest request;
    request.host = host;
    request.count = ProbeCount;
    request.timeoutMs = timeoutMs;
    request.interval = ProbeInterval;
    // The same scope isPingableHost checks with; change both together.
    request.interfaceScope = ZQPingHost::InterfaceScope::Allowed;
    return request;
}

QString ZQPing::getPingResutlWith(const ZQSystemPinger& pinger, const QString& host, int timeoutMs) {
    // A run killed at its deadline still gives what the tool printed until then.
    return pinger.pingAndWait(request(host, timeoutMs)).standardOutput;
}

QString ZQPing::getPingResutlWith(const QString& host, int timeoutMs) {
    return getPingResutlWith(ZQSystemPinger(), host, timeoutMs);
}

double ZQPing::pingWith(const ZQSystemPinger& pinger, const QString& host, int timeoutMs) {
    return meanReplyTime(getPingResutlWith(pinger, host, timeoutMs));
}

double ZQPing::pingWith(const QString& host, int timeoutMs) {
    return pingWith(ZQSystemPinger(), host, timeoutMs);
}

double ZQPing::meanReplyTime(const QString& output) {
    const ZQPingReport report = ZQPingReport::parse(output, QString());
    // A single timed-out probe makes the whole result 0, whatever the other replies took.
    if (report.timeouts > 0)
        return 0;
    double sum = 0;
    for (const ZQPingReply& reply : report.replies)
        sum += reply.timeMs;
    // Divides by the number of probes asked for, not by the replies found. Output without replies
    // gives 0.
    return sum / ProbeCount;
}
