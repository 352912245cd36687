#include "ZQEpSinglePingTask.h"

#include "network/ping/ZQEpSimplePing.h"

ZQEpSinglePingTask::ZQEpSinglePingTask(QString ep, Handler handler, QObject* parent, int intervalMs,
                                       std::shared_ptr<ZQPinger> pinger)
    : QObject(parent)
    , m_ep(std::move(ep))
    , m_handler(std::move(handler))
    , m_pinger(pinger ? std::move(pinger) : ZQPinger::shared())
    , m_qosRecorder(ZQEpQos::defaultRecorder()) {
    m_singleTimer.setInterval(intervalMs);
    connect(&m_singleTimer, &QTimer::timeout, this, &ZQEpSinglePingTask::pingActionSingle);
    m_singleTimer.start();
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
    if (isValid() && m_pingCount % 3 == 0) {
        ZQEpQos::record(m_qosRecorder, ZQEpQos::PingNormalKind,
                        {{"success", true}, {"ep", m_ep}, {"range", ZQEpQos::range(m_delay)}});
    } else if (needReport()) {
        ZQEpQos::record(m_qosRecorder, ZQEpQos::PingNormalKind,
                        {{"success", false}, {"ep", m_ep}, {"range", 0}});
    }
    if (m_handler) {
        const Handler handler = m_handler;
        handler(this);
    }
}
