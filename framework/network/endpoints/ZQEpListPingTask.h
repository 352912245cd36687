#pragma once

#include "network/ping/ZQPinger.h"

#include "platform/threading/ZQTimer.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cfloat>
#include <functional>
#include <memory>

class ZQEpSimplePing;
class ZQQosSink;

// Pings every endpoint of two lists at once and picks the fastest, the first
// list winning whenever any of its endpoints answered. A sweep that picks none
// is followed by another until one picks an endpoint or the task is stopped.
class ZQEpListPingTask : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQEpListPingTask*)>;

    struct Options {
        // A sweep never takes longer; pings not reported by then count as failed.
        int sweepTimeoutMs = 5000;
        // Pause before the sweep after a failed one: with no ping tool every
        // sweep fails at once, and sweeping again at once spawns processes in a
        // tight loop.
        int retryDelayMs = 6000;
    };

    // Starts the first sweep at once; its network records go to the QoS sink,
    // its cap and pause run on the timers.
    ZQEpListPingTask(const QStringList& priorityArray, const QStringList& optionArray, Handler handler,
                     std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos, Options options = defaultOptions(),
                     QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQEpListPingTask() override;

    static Options defaultOptions() { return {}; }

    QStringList priorityArray() const { return m_priorityArray; }
    QStringList optionArray() const { return m_optionArray; }
    unsigned totalTaskCount() const { return m_totalTaskCount; }
    unsigned errCount() const { return m_errCount; }
    bool success() const { return m_success; }
    QString bestEp() const { return m_bestEp; }
    double bestEpTime() const { return m_bestEpTime; }
    bool sweepRunning() const { return m_epTimer.isActive(); }

    bool isValid() const { return m_success; }
    bool needReport() const { return m_errCount != 0 && m_errCount % 3 == 0; }

    // Drops the handler and ends the sweep; nothing follows.
    void stop();

private:
    void runPriorityArrayChoose();
    void onCallEpSimple();
    void epTimeout();
    void epPingEndMethods();
    void epPriorityPingStop();
    ZQEpSimplePing* findBestSimplePing();
    void callHandler();

    QStringList m_priorityArray;
    QStringList m_optionArray;
    QList<ZQEpSimplePing*> m_simplePriorityList;
    QList<ZQEpSimplePing*> m_simpleOptionList;
    unsigned m_totalTaskCount = 0;
    unsigned m_errCount = 0;
    bool m_success = false;
    QString m_bestEp;
    double m_bestEpTime = DBL_MAX;
    Handler m_handler;
    bool m_stopped = false;
    std::shared_ptr<ZQPinger> m_pinger;
    ZQQosSink& m_qos;
    Options m_options;
    ZQTimer m_epTimer;
    ZQTimer m_retryTimer;
};
