#include "ZQMacPing.h"

#include <QRegularExpression>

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
    pinger.ping(
        request(host, timeoutMs), context, [completion = std::move(completion)](const ZQPingOutput& output) {
            completion(output.status == ZQPingOutput::InvalidHost ? QString() : output.standardOutput);
        });
}

void ZQMacPing::pingWith(ZQPinger& pinger, const QString& host, int timeoutMs, QObject* context,
                         std::function<void(double)> completion) {
    getPingResutlWith(pinger, host, timeoutMs, context, [completion = std::move(completion)](const QString& output) {
        completion(meanDelay(output));
    });
}

double ZQMacPing::meanDelay(const QString& output) {
    static const QRegularExpression leadingNumber(
        QStringLiteral(R"(^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)"));
    const QLatin1String marker("time=");
    double sum = 0;
    int count = 0;
    for (const QString& line : output.split('\n')) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        // Read as single precision, the unit after the number ignored.
        const auto number = leadingNumber.match(QStringView(line).mid(at + marker.size()));
        sum += number.hasMatch() ? number.captured(0).trimmed().toFloat() : 0.0f;
        ++count;
    }
    return count < 2 ? 0.0 : sum / count;
}
