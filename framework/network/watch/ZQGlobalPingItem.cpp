#include "ZQGlobalPingItem.h"

#include "network/ping/ZQPingReport.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGlobalPing, "tandeo.globalping")

namespace {
// One echo request per ping: its answer carries the first sequence number.
constexpr int EchoSequence = 1;
} // namespace

ZQGlobalPingItem::ZQGlobalPingItem(const QString& host, double interval, std::shared_ptr<ZQPinger> pinger,
                                   int timeoutMs, ZQTimerSource& timers)
    : m_host(host)
    , m_interval(interval)
    , m_timeoutMs(timeoutMs)
    , m_pinger(std::move(pinger))
    , m_nextPing(timers, this) {}

void ZQGlobalPingItem::reStart() {
    // On the item's own thread, whichever thread asks.
    ZQWorkerThread::postTo(this, [this] { startPing(); });
}

void ZQGlobalPingItem::startPing() {
    // One cycle at a time: a restart replaces both the pending ping and the one in flight.
    m_nextPing.stop();
    if (m_run)
        m_run->deleteLater();
    QObject* run = new QObject(this);
    m_run = run;
    ZQPingRequest request;
    request.host = m_host;
    request.count = 1;
    request.timeoutMs = m_timeoutMs;
    m_pinger->ping(request, run, [this, run](const ZQPingOutput& output) {
        if (m_run != run)
            return;
        run->deleteLater();
        m_run = nullptr;
        finished(output);
    });
}

void ZQGlobalPingItem::finished(const ZQPingOutput& output) {
    if (output.status != ZQPingOutput::Status::Finished) {
        // Refused host, no tool, or a name resolution that never ended: idle until restarted.
        qCInfo(lcGlobalPing) << "cannot ping" << m_host << "status" << output.status;
        return;
    }
    const ZQPingReport report = ZQPingReport::parse(output.standardOutput, output.standardError);
    if (const auto time = report.replyTime(EchoSequence)) {
        m_delay = *time;
        scheduleNext();
    } else if (report.transmitted > 0) {
        m_delay = 0;
        scheduleNext();
    } else {
        // The tool never sent: the name did not resolve or there is no route.
        // The probe idles, keeping its last delay, until the network comes back.
        qCInfo(lcGlobalPing) << "cannot ping" << m_host << report.error;
    }
}

void ZQGlobalPingItem::scheduleNext() {
    m_nextPing.start(qRound(m_interval * 1000), false, [this] { startPing(); });
}
