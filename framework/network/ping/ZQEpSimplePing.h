#pragma once

#include "ZQPinger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cfloat>
#include <functional>
#include <memory>

// One ping measurement of an endpoint, started at creation. The handler is
// called once on the creating thread with the ping object, unless stop() came first.
class ZQEpSimplePing : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQEpSimplePing*)>;

    // The tool always waits 2000 ms; `timeout` is kept for the caller only.
    static constexpr int ToolTimeoutMs = 2000;

    ZQEpSimplePing(const QString& ep, double timeout, Handler handler, std::shared_ptr<ZQPinger> pinger,
                   QObject* parent = nullptr);

    QString ep() const { return m_ep; }
    double timeout() const { return m_timeout; }
    // Milliseconds; DBL_MAX when there is no result or the measurement failed.
    double delay() const { return m_delay; }
    bool success() const { return m_success; }

    // Drops the handler and ends the measurement's process.
    void stop();

private:
    void startMac();

    QString m_ep;
    double m_timeout;
    Handler m_handler;
    std::shared_ptr<ZQPinger> m_pinger;
    QPointer<QObject> m_run;
    double m_delay = DBL_MAX;
    bool m_success = false;
};
