/*
 * Turns a repeating timer into class-clock text and tells whether the class has begun, is running
 * or is over. startWithTime stores both moments and restarts the timer; each tick measures from
 * the start again, so late ticks add no drift.
 */
#include "ZQMRecordTimerHelper.h"

#include <cmath>

ZQMRecordTimerHelper::ZQMRecordTimerHelper(HeartBeat heartBeat, Clock now, ZQTimerSource& timers,
                                           QObject* parent)
    : QObject(parent)
    , m_heartBeat(std::move(heartBeat))
    , m_now(std::move(now))
    , m_timers(timers) {}

ZQMRecordTimerHelper::~ZQMRecordTimerHelper() {
    // The tick captures this object, so it is cancelled here; the timer source must still exist.
    m_timers.cancel(m_timer);
}

void ZQMRecordTimerHelper::startWithTime(double startTime, double endTime) {
    m_startTime = startTime;
    m_endTime = endTime;
    m_timers.cancel(m_timer);
    m_timer = m_timers.start(this, TickMs, true, [this] { tick(); });
}

QString ZQMRecordTimerHelper::stringByTime(qint64 seconds) {
    if (seconds >= 6000)
        seconds = 5999;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double ZQMRecordTimerHelper::secondsSince(double timeMs) const {
    // With the clock at 12900 ms and a start of 9500, 12 - 9.5 is cut to 2. A moment less than a
    // second ahead also gives zero and so counts as reached.
    const qint64 now = (m_now ? m_now() : 0) / 1000;
    return std::trunc(double(now) - timeMs / 1000);
}

bool ZQMRecordTimerHelper::isClassBegan() const {
    return secondsSince(m_startTime) >= 0;
}

bool ZQMRecordTimerHelper::isClassIn() const {
    return isClassBegan() && secondsSince(m_endTime) < 0;
}

bool ZQMRecordTimerHelper::isClassEnd() const {
    return secondsSince(m_endTime) >= 0;
}

void ZQMRecordTimerHelper::tick() {
    const double elapsed = secondsSince(m_startTime);
    // Comparisons with "not a number" fail, so a start that is none reads 00:00.
    const QString text =
        elapsed >= 0 ? stringByTime(qint64(std::min(elapsed, 5999.0))) : QStringLiteral("00:00");
    if (m_heartBeat)
        m_heartBeat(text);
}
