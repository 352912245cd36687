/*
 * Checks whether the host of a courseware address answers a ping and how fast. startTest takes the
 * host from the address and starts the ping, whose output is reduced to a mean delay that
 * resultFor turns into both entries. The context object made for the ping is what stopTest removes
 * once the task ends.
 */
#include "ZQPreClassTestPPTTask.h"

#include "network/device/ZQPing.h"
#include "network/ping/ZQPinger.h"

#include <QUrl>

ZQPreClassTestPPTTask::ZQPreClassTestPPTTask(QString pptUrl, std::shared_ptr<ZQPinger> pinger, int timeoutMs,
                                             QObject* parent, ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_pptUrl(std::move(pptUrl))
    , m_pinger(std::move(pinger)) {}

std::shared_ptr<ZQPreClassTestPPTTask> ZQPreClassTestPPTTask::taskWithPPTUrl(const QString& pptUrl,
                                                                             std::shared_ptr<ZQPinger> pinger,
                                                                             int timeoutMs,
                                                                             ZQTimerSource& timers) {
    return std::make_shared<ZQPreClassTestPPTTask>(pptUrl, std::move(pinger), timeoutMs, nullptr, timers);
}

// A delay of 0 stands for no answer: 0 gives "false" and "0ms", 37 gives "true" and "37ms".
QVariantMap ZQPreClassTestPPTTask::resultFor(qint64 delayMs) {
    return {{QStringLiteral("pptCheck"), delayMs != 0 ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("pptDelay"), QStringLiteral("%1ms").arg(delayMs)}};
}

void ZQPreClassTestPPTTask::startTest() {
    // An address without a scheme, such as "example.com/a.ppt", is parsed as a path and has no
    // host, so it ends at once as unanswered.
    const QString host = QUrl(m_pptUrl).host();
    if (host.isEmpty() || !m_pinger) {
        finish(resultFor(0));
        return;
    }
    // A separate object rather than the task itself, so that it can be deleted when the ping is
    // over while the task lives on with its result.
    m_ping = new QObject(this);
    m_pinger->ping(ZQPing::request(host, PingTimeoutMs), m_ping, [this](const ZQPingOutput& output) {
        // Whole milliseconds, cut: a mean under 1 ms counts as no answer.
        finish(resultFor(qint64(ZQPing::meanReplyTime(output.standardOutput))));
    });
}

void ZQPreClassTestPPTTask::stopTest() {
    // Deleting null does nothing, which covers a task that finished before any ping was started.
    delete m_ping.data();
}
