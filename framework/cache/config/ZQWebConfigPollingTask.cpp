/*
 * Supplies the polling base class with the configuration request; timing, sending and delivery
 * stay in the base.
 */
#include "ZQWebConfigPollingTask.h"

#include "ZQCacheConfigRequest.h"
#include "session/ZQUserManager.h"

ZQWebConfigPollingTask::ZQWebConfigPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate,
                                               ZQRequestManager& sender, const ZQUserManager& user,
                                               ZQTimerSource& timers)
    : ZQWebPollingTask(intervalSeconds, delegate, sender, timers)
    , m_user(user) {}

ZQRequestPtr ZQWebConfigPollingTask::request() const {
    // The user id is read anew for each poll, so a changed id takes effect with the next request.
    return std::make_shared<ZQCacheConfigRequest>(m_user.userId());
}
