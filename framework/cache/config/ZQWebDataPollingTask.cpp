/*
 * Supplies the polling base class with the resource-list request, built anew for each poll with
 * the current user id.
 */
#include "ZQWebDataPollingTask.h"

#include "ZQCacheDataRequest.h"
#include "session/ZQUserManager.h"

ZQWebDataPollingTask::ZQWebDataPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate,
                                           ZQRequestManager& sender, const ZQUserManager& user,
                                           ZQTimerSource& timers)
    : ZQWebPollingTask(intervalSeconds, delegate, sender, timers)
    , m_user(user) {}

ZQRequestPtr ZQWebDataPollingTask::request() const {
    // No classroom id is passed, so the request carries only the user and subject.
    return std::make_shared<ZQCacheDataRequest>(m_user.userId());
}
