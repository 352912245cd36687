#pragma once

#include "platform/threading/ZQThreadCheck.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>

// The rejoins a room owes after failed entries: each failure schedules its
// own, and leaving the room cancels every one still waiting. The timers are
// children of the owner, so none outlives it. Main thread only.
class ZQRejoinSchedule {
public:
    explicit ZQRejoinSchedule(QObject* owner)
        : m_owner(owner) {}

    void schedule(int delayMs, std::function<void()> rejoin) {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
        auto* timer = new QTimer(m_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, m_owner, [this, timer, rejoin = std::move(rejoin)] {
            m_timers.removeAll(QPointer<QTimer>(timer));
            timer->deleteLater();
            rejoin();
        });
        m_timers.append(timer);
        timer->start(delayMs);
    }

    void cancelAll() {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
        for (const QPointer<QTimer>& timer : std::exchange(m_timers, {})) {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        }
    }

private:
    QObject* m_owner;
    QList<QPointer<QTimer>> m_timers;
};
