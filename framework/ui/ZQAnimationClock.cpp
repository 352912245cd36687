#include "ZQAnimationClock.h"

#include "platform/threading/ZQTimerSource.h"

#include <QElapsedTimer>
#include <memory>

namespace {

// About sixty frames a second, the pace Qt's own animations keep.
constexpr int FrameIntervalMs = 16;

class SystemAnimationClock final : public ZQAnimationClock {
public:
    SystemAnimationClock() { m_elapsed.start(); }

    qint64 now() const override { return m_elapsed.elapsed(); }

    void runFrames(QObject* context, std::function<bool()> frame) override {
        // A timer per run, belonging to the context, so frames end with it.
        ZQTimerSource& timers = ZQTimerSource::system();
        auto id = std::make_shared<ZQTimerSource::TimerId>(0);
        *id = timers.start(context, FrameIntervalMs, true, [&timers, id, frame = std::move(frame)] {
            if (!frame())
                timers.cancel(*id);
        });
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

ZQAnimationClock& ZQAnimationClock::system() {
    static SystemAnimationClock clock;
    return clock;
}
