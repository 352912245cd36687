#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

// Timers that fire only when the test moves the time on. Its time may be read
// from any thread; timers are started and cancelled on their context's thread,
// and the time is moved on on the main thread, each timer firing on its
// context's thread while the mover waits for it.
class ManualTimerSource : public ZQTimerSource {
public:
    TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) override {
        const std::lock_guard lock(m_mutex);
        const TimerId id = ++m_lastId;
        const qint64 interval = std::max(ms, 0);
        m_timers[id] = Timer{context, m_now + interval, interval, repeating, std::move(fire)};
        return id;
    }
    void cancel(TimerId id) override {
        const std::lock_guard lock(m_mutex);
        m_timers.erase(id);
    }

    // Moves the time on by `ms`, firing every timer that falls due on the way
    // in the order of its due time (timers started by a firing one included).
    void advance(qint64 ms) {
        const qint64 end = m_now + ms;
        while (true) {
            std::unique_lock lock(m_mutex);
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
            const QPointer<QObject> context = next->second.context;
            std::function<void()> fire = next->second.fire;
            if (next->second.repeating)
                next->second.due = m_now + std::max<qint64>(next->second.interval, 1);
            else
                m_timers.erase(next);
            lock.unlock();
            fireOn(context, fire);
        }
        m_now = end;
    }

    // Timers still waiting whose context is alive.
    int pending() const {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_timers.begin(), m_timers.end(),
                                 [](const auto& entry) { return !entry.second.context.isNull(); }));
    }
    // Pending timers that repeat.
    int repeating() const {
        const std::lock_guard lock(m_mutex);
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

    static void fireOn(const QPointer<QObject>& context, const std::function<void()>& fire) {
        if (!context)
            return;
        if (context->thread() == QThread::currentThread()) {
            fire();
            return;
        }
        // The context's thread may be gone by now; a timer of a dead context never fires.
        QMetaObject::invokeMethod(context.data(), fire, Qt::BlockingQueuedConnection);
    }

    std::atomic<qint64> m_now = 0;
    mutable std::mutex m_mutex;
    TimerId m_lastId = 0;
    std::map<TimerId, Timer> m_timers;
};
