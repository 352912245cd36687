#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// A one-shot or repeating timer on the main thread whose target is held
// weakly: a firing finds the target gone, invalidates the timer and does
// nothing. Made on the main thread; invalidated when destroyed.
class ZQCloudSpeechTimer : public QObject {
    Q_OBJECT

public:
    // Performed on the target with the timer.
    using Action = std::function<void(ZQCloudSpeechTimer& timer)>;

    // A started timer that first fires one interval (seconds) from now, on
    // the timers, which must outlive it.
    static std::unique_ptr<ZQCloudSpeechTimer>
    timerWithTimeInterval(double seconds, QObject* target, Action action, bool repeats,
                          ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQCloudSpeechTimer() override;

    bool isValid() const;
    double timeInterval() const;
    bool repeats() const;

    // Performs the action on a live target, then invalidates the timer unless
    // it repeats; nothing on an invalid timer.
    void fire();
    // Stops the timer and lets go of the target, once. Any thread.
    void invalidate();

private:
    ZQCloudSpeechTimer(double seconds, QObject* target, Action action, bool repeats, ZQTimerSource& timers);

    mutable QMutex m_mutex;
    bool m_valid = true;
    double m_timeInterval;
    bool m_repeats;
    QPointer<QObject> m_target;
    Action m_action;
    ZQTimerSource& m_timers;
    ZQTimerSource::TimerId m_timer = 0;
};
