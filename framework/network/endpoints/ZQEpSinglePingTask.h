/*
 * Declares a repeating ping whose state describes the latest result: a delay, and a run of either
 * successes or failures.
 */
#pragma once

#include "network/ping/ZQPinger.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QPointer>
#include <cfloat>
#include <functional>
#include <memory>

class ZQEpSimplePing;
class ZQQosSink;

// Pings the chosen endpoint every few seconds, from creation until stopped or
// destroyed, whatever the results.
class ZQEpSinglePingTask : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQEpSinglePingTask*)>;

    static constexpr int IntervalMs = 3000;

    // Starts pinging at once; its network records go to the QoS sink.
    ZQEpSinglePingTask(QString ep, Handler handler, std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos,
                       QObject* parent = nullptr, int intervalMs = IntervalMs,
                       ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQEpSinglePingTask() override;

    QString ep() const { return m_ep; }
    double delay() const { return m_delay; }
    // Successes in a row; the next failure sets it back to 0.
    unsigned pingCount() const { return m_pingCount; }
    unsigned errCount() const { return m_errCount; }
    bool timerActive() const { return m_singleTimer.isActive(); }

    // False before the first answer and after a failure, when the delay is DBL_MAX; an answer that
    // took 2000 ms or more fails the test too.
    bool isValid() const { return m_delay < 2000.0; }
    // True at 3, 6, 9 failures in a row; the zero test is needed because 0 % 3 is also 0.
    bool needReport() const { return m_errCount != 0 && m_errCount % 3 == 0; }

    void stop();

private:
    void pingActionSingle();
    void onCallPingActionSingle(ZQEpSimplePing* ping);
    void judgeQosnetwork();
    void releasePing();

    QString m_ep;
    Handler m_handler;
    ZQTimer m_singleTimer;
    QPointer<ZQEpSimplePing> m_pingSingle;
    std::shared_ptr<ZQPinger> m_pinger;
    // Held by reference, so the sink must outlive the task.
    ZQQosSink& m_qos;
    double m_delay = DBL_MAX;
    unsigned m_pingCount = 0;
    unsigned m_errCount = 0;
};
