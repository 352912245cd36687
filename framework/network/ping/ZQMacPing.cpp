/*
 * Asks the pinger for a short series of echoes, parses the tool's text output and reduces it to
 * one mean delay. The steps are layered: pingWith() uses getPingResutlWith() for the text and
 * meanDelay() for the number.
 */
#include "ZQMacPing.h"

#include "ZQPingReport.h"

ZQPingRequest ZQMacPing::request(const QString& host, int timeoutMs) {
    ZQPingRequest request;
    request.host = host;
    request.count = EchoCount;
    request.timeoutMs = timeoutMs;
    request.interval = EchoInterval;
    return request;
}

void ZQMacPing::getPingResutlWith(ZQPinger& pinger, const QString& host, int timeoutMs, QObject* context,
                                  std::function<void(const QString&)> completion) {
    pinger.ping(request(host, timeoutMs), context,
                [completion = std::move(completion)](const ZQPingOutput& output) {
                    // A refused host gives empty text, which holds no replies and so ends as the
                    // failure value 0 in meanDelay().
                    completion(output.status == ZQPingOutput::Status::InvalidHost ? QString()
                                                                                  : output.standardOutput);
                });
}

void ZQMacPing::pingWith(ZQPinger& pinger, const QString& host, int timeoutMs, QObject* context,
                         std::function<void(double)> completion) {
    getPingResutlWith(
        pinger, host, timeoutMs, context,
        [completion = std::move(completion)](const QString& output) { completion(meanDelay(output)); });
}

double ZQMacPing::meanDelay(const QString& output) {
    const ZQPingReport report = ZQPingReport::parse(output, QString());
    // One reply is not enough: 10 and 20 ms with the third echo lost give 15, but a lone 10 gives
    // 0. This also keeps the division below from a zero count.
    if (report.replies.size() < 2)
        return 0.0;
    double sum = 0;
    // Each time counts in single precision.
    for (const ZQPingReply& reply : report.replies)
        sum += static_cast<float>(reply.timeMs);
    return sum / report.replies.size();
}
