#pragma once

#include "ZQTimerSource.h"

#include <functional>

class QObject;

// One timer of a timer source that its owner starts again and stops, as it
// would a QTimer member; it ends with its owner or its context. Started
// again, it drops the run before. Used on the context's thread.
class ZQTimer {
public:
    ZQTimer(ZQTimerSource& source, QObject* context);
    ~ZQTimer();
    ZQTimer(const ZQTimer&) = delete;
    ZQTimer& operator=(const ZQTimer&) = delete;

    void start(int ms, bool repeating, std::function<void()> fire);
    void stop();
    // A single run is active until it fired, a repeating one until stopped.
    bool isActive() const { return m_id != 0; }
    // The last start's time, in milliseconds.
    int interval() const { return m_interval; }

private:
    ZQTimerSource& m_source;
    QObject* m_context;
    ZQTimerSource::TimerId m_id = 0;
    int m_interval = 0;
};
