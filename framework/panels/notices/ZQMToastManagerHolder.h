#pragma once

#include <memory>

class ZQMToastManager;
class ZQTimerSource;

// The process's toast manager behind the shared accessor: made on first use
// on the timers given, reset and forgotten by destroy, so that the next use
// makes a fresh one. Main thread only.
class ZQMToastManagerHolder {
public:
    explicit ZQMToastManagerHolder(ZQTimerSource& timers);
    ~ZQMToastManagerHolder();
    ZQMToastManagerHolder(const ZQMToastManagerHolder&) = delete;
    ZQMToastManagerHolder& operator=(const ZQMToastManagerHolder&) = delete;

    ZQMToastManager& manager();
    void destroy();

private:
    ZQTimerSource& m_timers;
    std::unique_ptr<ZQMToastManager> m_manager;
};
