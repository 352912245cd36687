#include "ZQAnimationClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// About sixty frames a second, the pace Qt's own animations keep.
constexpr int FrameIntervalMs = 16;

class SystemAnimationClock final : public ZQAnimationClock {
public:
    SystemAnimationClock() { m_elapsed.start(); }

    qint64 now() const override { return m_elapsed.elapsed(); }

    void runFrames(QObject* context, std::function<bool()> frame) override {
        // A timer per run, owned by the context, so frames end with it.
        auto* timer = new QTimer(context);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(FrameIntervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, frame = std::move(frame)] {
            if (frame())
                return;
            timer->stop();
            timer->deleteLater();
        });
        timer->start();
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

ZQAnimationClock& ZQAnimationClock::system() {
    static SystemAnimationClock clock;
    return clock;
}
