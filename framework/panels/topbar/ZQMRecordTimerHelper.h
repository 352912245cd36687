#pragma once

#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <functional>

// The class clock: once a second it turns the time since the class start into
// "mm:ss" (stopping at 99:59; "00:00" before the start) and hands it to its
// block. Times are milliseconds of the platform's corrected clock, compared
// in whole seconds.
class ZQMRecordTimerHelper : public QObject {
    Q_OBJECT

public:
    using HeartBeat = std::function<void(const QString& text)>;
    using Clock = ZQClock; // corrected by the server's time

    static constexpr int TickMs = 1000;

    ZQMRecordTimerHelper(HeartBeat heartBeat, Clock now, ZQTimerSource& timers = ZQTimerSource::system(),
                         QObject* parent = nullptr);
    ~ZQMRecordTimerHelper() override;

    // Stores the times and (re)starts the tick; a clock has one tick at a time.
    void startWithTime(double startTime, double endTime);
    double startTime() const { return m_startTime; }
    double endTime() const { return m_endTime; }

    static QString stringByTime(qint64 seconds);
    bool isClassBegan() const;
    bool isClassIn() const;
    bool isClassEnd() const;

private:
    void tick();
    // Whole seconds from `time` (ms) to now, cut toward zero; not a number
    // when the time is none.
    double secondsSince(double timeMs) const;

    HeartBeat m_heartBeat;
    Clock m_now;
    ZQTimerSource& m_timers;
    double m_startTime = 0;
    double m_endTime = 0;
    ZQTimerSource::TimerId m_timer = 0;
};
