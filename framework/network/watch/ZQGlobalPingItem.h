#pragma once

#include "network/ping/ZQPinger.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>

// One probe of the network watch: an echo request to its host every `interval`
// seconds, keeping the last round-trip time. Lives on the watch's thread.
class ZQGlobalPingItem : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 1000;

    ZQGlobalPingItem(const QString& host, double interval, std::shared_ptr<ZQPinger> pinger,
                     int timeoutMs = DefaultTimeoutMs, ZQTimerSource& timers = ZQTimerSource::system());

    QString host() const { return m_host; }
    double interval() const { return m_interval; }
    // Milliseconds: the last round trip; 0 after a time-out and before the first answer.
    // Readable from any thread.
    double delay() const { return m_delay.load(); }

    // Drops the pending ping and the one in flight and pings at once. Any thread.
    void reStart();

private:
    void startPing();
    void finished(const ZQPingOutput& output);
    void scheduleNext();

    const QString m_host;
    const double m_interval;
    const int m_timeoutMs;
    std::shared_ptr<ZQPinger> m_pinger;
    std::atomic<double> m_delay{0};
    ZQTimer m_nextPing;
    // The ping in flight: deleting it ends the tool's process and drops its result.
    QPointer<QObject> m_run;
};
