/*
 * Performs an action at an interval until a single shot is done, the target has gone or
 * invalidate() is called. The timer source calls fire(), which copies the target and action under
 * the mutex and runs the action outside it. invalidate() clears the same state under the mutex and
 * cancels on the main thread; validity once lost does not return.
 */
#include "ZQCloudSpeechTimer.h"

#include "platform/threading/ZQMainThread.h"

#include <algorithm>
#include <limits>

std::unique_ptr<ZQCloudSpeechTimer> ZQCloudSpeechTimer::timerWithTimeInterval(double seconds, QObject* target,
                                                                              Action action, bool repeats,
                                                                              ZQTimerSource& timers) {
    return std::unique_ptr<ZQCloudSpeechTimer>(
        new ZQCloudSpeechTimer(seconds, target, std::move(action), repeats, timers));
}

ZQCloudSpeechTimer::ZQCloudSpeechTimer(double seconds, QObject* target, Action action, bool repeats,
                                       ZQTimerSource& timers)
    : m_timeInterval(seconds)
    , m_repeats(repeats)
    , m_target(target)
    , m_action(std::move(action))
    , m_timers(timers) {
    // Timers count the interval in int milliseconds: a longer one waits as
    // long as they can instead of wrapping round to a short one.
    const double milliseconds = seconds * 1000;
    // 0.5 seconds gives 500, and 3,000,000 seconds would be 3,000,000,000 but is cut to
    // 2,147,483,647. Zero, negative and NaN intervals fail the comparison and give 0.
    m_timer = m_timers.start(
        this, milliseconds > 0 ? int(std::min(milliseconds, double(std::numeric_limits<int>::max()))) : 0,
        repeats, [this] { fire(); });
}

ZQCloudSpeechTimer::~ZQCloudSpeechTimer() {
    invalidate();
}

bool ZQCloudSpeechTimer::isValid() const {
    QMutexLocker locker(&m_mutex);
    return m_valid;
}

double ZQCloudSpeechTimer::timeInterval() const {
    QMutexLocker locker(&m_mutex);
    return m_timeInterval;
}

bool ZQCloudSpeechTimer::repeats() const {
    QMutexLocker locker(&m_mutex);
    return m_repeats;
}

void ZQCloudSpeechTimer::fire() {
    QPointer<QObject> target;
    Action action;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_valid)
            return;
        // Copies keep the action alive while it runs, even if it invalidates the timer and so
        // clears m_action. The lock must be free by then, since the mutex is not recursive and the
        // action may call isValid() or invalidate().
        target = m_target;
        action = m_action;
    }
    if (!target) {
        invalidate();
        return;
    }
    // The action may drop the timer itself.
    const QPointer<ZQCloudSpeechTimer> self(this);
    action(*this);
    if (self && !repeats())
        invalidate();
}

void ZQCloudSpeechTimer::invalidate() {
    {
        QMutexLocker locker(&m_mutex);
        if (!m_valid)
            return;
        // Cleared under the lock, so of several calls at once just one goes on to cancel.
        m_valid = false;
        m_target = nullptr;
        m_action = nullptr;
    }
    ZQMainThread::run(this, [this] { m_timers.cancel(m_timer); });
}
