/*
 * Declares the resource-list poller, which adds a request and a reply name to the base's polling.
 */
#pragma once

#include "ZQWebPollingTask.h"

class ZQUserManager;

// Polls the resource list of the logged-in user.
class ZQWebDataPollingTask : public ZQWebPollingTask {
    Q_OBJECT
public:
    ZQWebDataPollingTask(qint64 intervalSeconds, ZQWebPollingTaskDelegate* delegate, ZQRequestManager& sender,
                         const ZQUserManager& user, ZQTimerSource& timers = ZQTimerSource::system());

    ZQRequestPtr request() const override;
    QString idnString() const override { return QStringLiteral("ZQWebDataPollingTask"); }

private:
    // Held by reference and read at every poll, so it must outlive the task.
    const ZQUserManager& m_user;
};
