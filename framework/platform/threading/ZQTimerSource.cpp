#include "ZQTimerSource.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace {

// One source serves every thread: the table of running timers is shared, and
// each timer is made on, and lives on, its context's thread.
class QtTimerSource : public ZQTimerSource {
public:
    TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) override {
        auto* timer = new QTimer(context);
        timer->setSingleShot(!repeating);
        // A coarse timer may fire up to 5 % early, and callers count on "not before".
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(qMax(ms, 0));
        QMutexLocker lock(&m_mutex);
        const TimerId id = ++m_lastId;
        m_timers.insert(id, timer);
        lock.unlock();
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
        QMutexLocker lock(&m_mutex);
        const QPointer<QTimer> timer = m_timers.take(id);
        lock.unlock();
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    void forget(TimerId id) {
        QMutexLocker lock(&m_mutex);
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
