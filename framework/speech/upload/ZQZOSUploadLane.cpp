/*
 * Limits concurrent uploads with a semaphore whose permits are shared pointers, taken by steps on
 * one serial queue.
 */
#include "ZQZOSUploadLane.h"

#include <QString>

ZQZOSUploadLane::ZQZOSUploadLane(int maxConcurrentUploads)
    : m_permits(std::make_shared<Permits>(maxConcurrentUploads))
    , m_queue(QStringLiteral("serial.queue")) {}

ZQZOSUploadLane::~ZQZOSUploadLane() {
    // The queue's thread can only end once its running step stops waiting.
    m_permits->closing = true;
    m_permits->semaphore.release();
}

ZQZOSUploadLane::Permit ZQZOSUploadLane::acquire() {
    m_permits->semaphore.acquire();
    if (m_permits->closing) {
        // Passes the wake-up on, so a further waiting step ends too.
        m_permits->semaphore.release();
        return nullptr;
    }
    // The deleter shares the semaphore's ownership, so permits may outlive the lane.
    return Permit(m_permits.get(), [permits = m_permits](void*) { permits->semaphore.release(); });
}

void ZQZOSUploadLane::post(std::function<void()> step) {
    m_queue.post(std::move(step));
}
