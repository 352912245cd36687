#include "ZQTimerSource.h"

#include "ZQThreadCheck.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// Timers of every thread: each QTimer lives on its context's thread and is
// started and stopped there, while the table of ids is shared, under a lock.
class QtTimerSource : public ZQTimerSource {
public:
    TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) override {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(context));
        auto* timer = new QTimer(context);
        timer->setSingleShot(!repeating);
        // A coarse timer may fire up to 5 % early, and callers count on "not before".
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(qMax(ms, 0));
        TimerId id = 0;
        {
            QMutexLocker locker(&m_mutex);
            id = ++m_lastId;
            m_timers.insert(id, timer);
        }
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this, id, timer, repeating, fire = std::move(fire)] {
                             if (!repeating) {
                                 forget(id);
                                 timer->deleteLater();
                             }
                             fire();
                         });
        QObject::connect(timer, &QObject::destroyed, [this, id] { forget(id); });
        timer->start();
        return id;
    }

    void cancel(TimerId id) override {
        QPointer<QTimer> timer;
        {
            QMutexLocker locker(&m_mutex);
            timer = m_timers.take(id);
        }
        if (timer) {
            ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(timer));
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    void forget(TimerId id) {
        QMutexLocker locker(&m_mutex);
        m_timers.remove(id);
    }

    QMutex m_mutex;
    TimerId m_lastId = 0;
    QHash<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace

ZQTimerSource& ZQTimerSource::system() {
    static QtTimerSource source;
    return source;
}
