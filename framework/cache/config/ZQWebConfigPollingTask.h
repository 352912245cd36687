/*
 * Declares the poller that differs from its base only in the request it builds and the name its
 * replies carry.
 */
#pragma once

#include "ZQWebPollingTask.h"

class ZQUserManager;

// Polls the platform's cache configuration for the logged-in user.
class ZQWebConfigPollingTask : public ZQWebPollingTask {
    Q_OBJECT
public:
    ZQWebConfigPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate,
                           ZQRequestManager& sender, const ZQUserManager& user,
                           ZQTimerSource& timers = ZQTimerSource::system());

    ZQRequestPtr request() const override;
    // Passed to the delegate with every reply, to tell this task's results from another's.
    QString idnString() const override { return QStringLiteral("ZQWebConfigPollingTask"); }

private:
    const ZQUserManager& m_user;
};
