/*
 * Creates the manager on demand and drops it again, keeping its full type out of the header.
 */
#include "ZQMToastManagerHolder.h"

#include "ZQMToastManager.h"

ZQMToastManagerHolder::ZQMToastManagerHolder(ZQTimerSource& timers)
    : m_timers(timers) {}

// Defined here because unique_ptr needs the complete manager type to delete it.
ZQMToastManagerHolder::~ZQMToastManagerHolder() = default;

ZQMToastManager& ZQMToastManagerHolder::manager() {
    if (!m_manager)
        m_manager = std::make_unique<ZQMToastManager>(m_timers);
    return *m_manager;
}

void ZQMToastManagerHolder::destroy() {
    if (!m_manager)
        return;
    m_manager->reset();
    m_manager.reset();
}
