#pragma once

#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <functional>
#include <memory>
#include <utility>

class QObject;

// The rejoins a room owes after failed entries: each failure schedules its
// own, and leaving the room cancels every one still waiting. The timers
// belong to the owner, so none outlives it. Main thread only.
class ZQRejoinSchedule {
public:
    ZQRejoinSchedule(ZQTimerSource& timers, QObject* owner)
        : m_timers(timers)
        , m_owner(owner) {}

    void schedule(int delayMs, std::function<void()> rejoin) {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
        // The id is known only once the start returned; a timer fires later.
        auto id = std::make_shared<ZQTimerSource::TimerId>(0);
        *id = m_timers.start(m_owner, delayMs, false, [this, id, rejoin = std::move(rejoin)] {
            m_waiting.removeAll(*id);
            rejoin();
        });
        m_waiting.append(*id);
    }

    void cancelAll() {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
        for (const ZQTimerSource::TimerId id : std::exchange(m_waiting, {}))
            m_timers.cancel(id);
    }

private:
    ZQTimerSource& m_timers;
    QObject* m_owner;
    QList<ZQTimerSource::TimerId> m_waiting;
};
