/*
 * Repeats one ping on a timer and keeps the latest delay with the current run of successes or
 * failures. Each tick replaces the ping object; its result updates the counters, may add a network
 * record, and then goes to the handler.
 */
#include "ZQEpSinglePingTask.h"

#include "ZQEpQos.h"
#include "network/ping/ZQEpSimplePing.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"

ZQEpSinglePingTask::ZQEpSinglePingTask(QString ep, Handler handler, std::shared_ptr<ZQPinger> pinger,
                                       ZQQosSink& qos, QObject* parent, int intervalMs, ZQTimerSource& timers)
    : QObject(parent)
    , m_ep(std::move(ep))
    , m_handler(std::move(handler))
    , m_singleTimer(timers, this)
    , m_pinger(std::move(pinger))
    , m_qos(qos) {
    m_singleTimer.start(intervalMs, true, [this] { pingActionSingle(); });
    // Sends the first ping without waiting for the first tick.
    pingActionSingle();
}

ZQEpSinglePingTask::~ZQEpSinglePingTask() {
    m_singleTimer.stop();
    releasePing();
}

void ZQEpSinglePingTask::stop() {
    m_handler = nullptr;
    m_singleTimer.stop();
    m_errCount = 0;
}

void ZQEpSinglePingTask::releasePing() {
    if (m_pingSingle) {
        m_pingSingle->stop();
        m_pingSingle->deleteLater();
    }
    m_pingSingle = nullptr;
}

void ZQEpSinglePingTask::pingActionSingle() {
    // A measurement still out when the next one starts is dropped unseen.
    releasePing();
    QPointer<ZQEpSinglePingTask> self(this);
    m_pingSingle = new ZQEpSimplePing(
        m_ep, 2.0,
        [self](ZQEpSimplePing* ping) {
            if (self)
                self->onCallPingActionSingle(ping);
        },
        m_pinger, this);
}

void ZQEpSinglePingTask::onCallPingActionSingle(ZQEpSimplePing* ping) {
    // Each outcome resets the other counter, so both count consecutive results.
    if (ping->success()) {
        ++m_pingCount;
        m_errCount = 0;
        m_delay = ping->delay();
    } else {
        m_pingCount = 0;
        ++m_errCount;
        m_delay = DBL_MAX;
    }
    judgeQosnetwork();
}

void ZQEpSinglePingTask::judgeQosnetwork() {
    // A failure sets the delay to DBL_MAX, so its ping count of 0 does not pass here. Successes 3,
    // 6, 9 in a row are recorded if under 2000 ms, and failures at the same counts with a range of
    // 0.
    if (isValid() && m_pingCount % 3 == 0) {
        m_qos.recordEvent(
            ZQNTQosEvent::initForPingNormal(m_qos.context(), true, m_ep, ZQEpQos::range(m_delay)));
    } else if (needReport()) {
        m_qos.recordEvent(ZQNTQosEvent::initForPingNormal(m_qos.context(), false, m_ep, 0));
    }
    if (m_handler) {
        // The handler may call stop(), which clears m_handler while it runs.
        const Handler handler = m_handler;
        handler(this);
    }
}
