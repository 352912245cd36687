#pragma once

#include "http/ZQRequest.h"
#include "http/ZQRequestError.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

class ZQRequestManager;

// Told the outcome of each request a polling task sent.
class ZQWebPollingTaskDelegate {
public:
    virtual ~ZQWebPollingTaskDelegate() = default;
    virtual void webTaskof(const QString& taskName, const QVariant& result,
                           const std::optional<ZQRequestError>& error) = 0;
};

// Sends its request every interval, from its creation on, and hands each
// answer to its delegate; a tick sends whether or not the previous request
// has answered. Used on the main thread.
class ZQWebPollingTask : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultIntervalSeconds = 10;

    // An interval of 0 or less polls every 10 s. The delegate is held weakly
    // when it is a QObject; otherwise it must outlive the task.
    ZQWebPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate, ZQRequestManager& sender,
                     ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQWebPollingTask() override;

    qint64 intervalSeconds() const { return m_interval; }
    bool hasTimer() const { return m_timer.has_value(); }
    bool isPaused() const { return m_paused; }

    // Makes a new timer when the task was ended, then sends at once.
    void startPolling();
    // Stops the timer and keeps it.
    void pausePolling();
    // Stops and drops the timer.
    void endPolling();

    // The request each tick sends; none in the base.
    virtual ZQRequestPtr request() const { return nullptr; }
    virtual QString idnString() const { return QStringLiteral("ZQWebPollingTask"); }

private:
    void scheduleTimer();
    void timerFire();

    qint64 m_interval;
    QPointer<QObject> m_delegateObject;
    ZQWebPollingTaskDelegate* m_delegate;
    bool m_delegateIsObject;
    ZQRequestManager& m_sender;
    ZQTimerSource& m_timers;
    std::optional<ZQTimerSource::TimerId> m_timer;
    bool m_paused = false;
};
