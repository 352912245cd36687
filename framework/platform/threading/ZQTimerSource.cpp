#include "ZQTimerSource.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class QtTimerSource : public ZQTimerSource {
public:
    TimerId start(QObject* context, int ms, bool repeating, std::function<void()> fire) override {
        const TimerId id = ++m_lastId;
        auto* timer = new QTimer(context);
        timer->setSingleShot(!repeating);
        // A coarse timer may fire up to 5 % early, and callers count on "not before".
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(qMax(ms, 0));
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this, id, timer, repeating, fire = std::move(fire)] {
                             if (!repeating) {
                                 m_timers.remove(id);
                                 timer->deleteLater();
                             }
                             fire();
                         });
        QObject::connect(timer, &QObject::destroyed, [this, id] { m_timers.remove(id); });
        m_timers.insert(id, timer);
        timer->start();
        return id;
    }

    void cancel(TimerId id) override {
        const QPointer<QTimer> timer = m_timers.take(id);
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    TimerId m_lastId = 0;
    QHash<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace

ZQTimerSource& ZQTimerSource::system() {
    static QtTimerSource source;
    return source;
}
