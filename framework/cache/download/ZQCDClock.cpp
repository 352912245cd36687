#include "ZQCDClock.h"

#include "platform/threading/ZQMainThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cmath>

namespace {

class SystemClock : public ZQCDClock {
public:
    double now() const override { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

    void callAfter(double seconds, std::function<void()> fn) override {
        // Rounded up and precise: a coarse timer may fire up to 5 % early.
        const int ms = int(std::ceil(std::max(seconds, 0.0) * 1000.0));
        ZQMainThread::run([ms, fn = std::move(fn)] {
            QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), fn);
        });
    }
};

} // namespace

ZQCDClock& ZQCDClock::system() {
    static SystemClock clock;
    return clock;
}
