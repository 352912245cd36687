#include "ZQTimer.h"

#include <utility>

ZQTimer::ZQTimer(ZQTimerSource& source, QObject* context)
    : m_source(source)
    , m_context(context) {}

ZQTimer::~ZQTimer() {
    stop();
}

void ZQTimer::start(int ms, bool repeating, std::function<void()> fire) {
    stop();
    m_interval = ms;
    if (repeating) {
        m_id = m_source.start(m_context, ms, true, std::move(fire));
        return;
    }
    // The id is taken before the call, so a fire that starts the timer again
    // keeps its new run.
    m_id = m_source.start(m_context, ms, false, [this, fire = std::move(fire)] {
        m_id = 0;
        fire();
    });
}

void ZQTimer::stop() {
    if (m_id != 0)
        m_source.cancel(std::exchange(m_id, 0));
}
