#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <QPointer>
#include <algorithm>
#include <atomic>
#include <map>

// Timers that fire only when the test moves the time on. Its time may be read
// from any thread; timers are started and moved on on the main thread.
class ManualTimerSource : public ZQTimerSource {
public:
    TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) override {
        const TimerId id = ++m_lastId;
        const qint64 interval = std::max(ms, 0);
        m_timers[id] = Timer{context, m_now + interval, interval, repeating, std::move(fire)};
        return id;
    }
    void cancel(TimerId id) override { m_timers.erase(id); }

    // Moves the time on by `ms`, firing every timer that falls due on the way
    // in the order of its due time (timers started by a firing one included).
    void advance(qint64 ms) {
        const qint64 end = m_now + ms;
        while (true) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (!it->second.context) {
                    continue;
                }
                if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            m_now = std::max(m_now.load(), next->second.due);
            std::function<void()> fire = next->second.fire;
            if (next->second.repeating)
                next->second.due = m_now + std::max<qint64>(next->second.interval, 1);
            else
                m_timers.erase(next);
            fire();
        }
        m_now = end;
    }

    // Timers still waiting whose context is alive.
    int pending() const {
        return int(std::count_if(m_timers.begin(), m_timers.end(),
                                 [](const auto& entry) { return !entry.second.context.isNull(); }));
    }
    // Pending timers that repeat.
    int repeating() const {
        return int(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& entry) {
            return !entry.second.context.isNull() && entry.second.repeating;
        }));
    }
    qint64 now() const { return m_now; }

private:
    struct Timer {
        QPointer<QObject> context;
        qint64 due = 0;
        qint64 interval = 0;
        bool repeating = false;
        std::function<void()> fire;
    };
    std::atomic<qint64> m_now = 0;
    TimerId m_lastId = 0;
    std::map<TimerId, Timer> m_timers;
};
