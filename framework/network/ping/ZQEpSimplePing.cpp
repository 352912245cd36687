/*
 * Runs one measurement from the constructor and keeps its result for the handler, with m_run as
 * the context object that ties the running ping to this object.
 */
#include "ZQEpSimplePing.h"

#include "ZQMacPing.h"

ZQEpSimplePing::ZQEpSimplePing(const QString& ep, double timeout, Handler handler,
                               std::shared_ptr<ZQPinger> pinger, QObject* parent)
    : QObject(parent)
    , m_ep(ep)
    , m_timeout(timeout)
    , m_handler(std::move(handler))
    , m_pinger(std::move(pinger)) {
    startMac();
}

void ZQEpSimplePing::startMac() {
    m_run = new QObject(this);
    ZQMacPing::pingWith(*m_pinger, m_ep, ToolTimeoutMs, m_run, [this](double result) {
        // Zero is the failure mark of pingWith(). It becomes DBL_MAX, so a failed endpoint never
        // compares as the fastest.
        if (result == 0.0) {
            m_delay = DBL_MAX;
            m_success = false;
        } else {
            m_delay = result;
            m_success = true;
        }
        m_run->deleteLater();
        if (m_handler)
            m_handler(this);
    });
}

void ZQEpSimplePing::stop() {
    m_handler = nullptr;
    // Deferred, as stop() may be called from within a handler of this very run.
    if (m_run)
        m_run->deleteLater();
}
